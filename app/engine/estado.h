// The program-wide state: one object that every engine routine works on.
#pragma once

#include "parte.h"
#include "raster.h"
#include "simetria.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <memory>
#include <vector>

namespace tessamura {

constexpr QRgb Cinza = 0xFF808080;  // shading of the motif's unused part
constexpr QRgb Branco = 0xFFFFFFFF; // the cell's background

// The canvas: the window's picture of the pattern, and the size that a saved canvas has.
constexpr QSize TamanhoDaTela{1200, 1000};

// Where every pixel of the current group's cell takes its colour from: the index of a motif
// pixel plus one (row * passoMotivo + column + 1), or IndiceVazio for the white fill. It depends
// only on the group and the sizes, never on colours, so a button press works it out once and every
// rebuild after it is a copy through it. It holds only the top-left part of the cell that the
// canvas shows (the whole cell when that fits the canvas).
struct Mapa {
    Matriz indices; // the shown part of the cell, its top-left corner
    // Where each of its pixels takes its value from, when it was made by following the pixels
    // back (see Memoria): a map for a motif of another size is read through them.
    std::shared_ptr<const Matriz> origens;
    QSize celula; // the whole cell's size
    // The motif that the indices refer to; a motif of another size needs a map of its own.
    int32_t largMotivo = 0, altMotivo = 0;
    qsizetype passoMotivo = 0;
};

// Memory kept from one press to the next, because memory fresh from the system comes a page
// fault at a time: the map that the last press or load replaced, and the planes that a press
// works the map out on. A copy of the state starts with none: they are only a saving.
struct Reservas {
    Matriz mapa;
    Memoria trabalho;
    Reservas() = default;
    Reservas(const Reservas &) {}
    Reservas(Reservas &&) = default;
    Reservas &operator=(const Reservas &) {
        *this = Reservas();
        return *this;
    }
    Reservas &operator=(Reservas &&) = default;
};

struct Estado {
    int32_t Orbifold = 0; // current group, by its number in the group tables
    bool Escreve = false; // a stroke is under way
    // A stroke or a load since the canvas (or the tile) was last saved: closing would lose it.
    bool Alterado = false;
    // The cell in colours. A rebuild makes it whole when it fits the canvas; of a larger cell only
    // the part the canvas shows is made, and CelulaCompleta makes the whole.
    QImage Bitmap;
    int32_t Larg = 0;                 // motif width when a group button was last pressed
    int32_t Alt = 0;                  // motif height when a group button was last pressed
    int32_t Lado = 0;                 // side length of the hexagonal cells
    std::shared_ptr<const Mapa> mapa; // of the current group, when it has a construction
    Reservas reservas;
    // When set, the hexagonal constructions of the maps append the destination of every
    // triangle copy they make, in order: a window into the construction.
    std::vector<Triangulo> *RegistroDestinos = nullptr;

    QImage Image3; // the motif (any size, opaque RGB32)
    QImage Image1; // the thumbnail's surface, 100 x 100
    QImage Image2; // the canvas; null until the first paving or save

    // The mirrors, glide axes and turn centres of the current pattern, cell by cell, once worked
    // out; `simetriaFeita` is false when a press or a load has changed the pattern since.
    SimetriaDoPadrao simetria;
    bool simetriaFeita = false;
    bool MostraSimetria = false; // the overlay is on
    // While it is on: its marks over one cell, which the paving repeats with the cell (when the
    // canvas repeats a cell it holds whole), or else over the whole canvas; the cell with them;
    // and the canvas with them, which the window shows.
    QImage SobreposicaoDaCelula, SobreposicaoDaTela;
    QImage CelulaComSimetria, TelaComSimetria;

    QSize TamanhoTela = TamanhoDaTela; // the canvas control's size
    QPoint CanetaImage1;               // pen position on the thumbnail
    QPoint CanetaImage3;               // pen position on the motif

    // The canvas picture, created white at the control's size on first use.
    QImage &Tela();
};

} // namespace tessamura
