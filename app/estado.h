// The program-wide state: one object that every engine routine works on.
#pragma once

#include "raster.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <vector>

namespace tessamura {

constexpr QRgb Cinza = 0xFF808080;  // shading of the motif's unused part
constexpr QRgb Branco = 0xFFFFFFFF; // the cell's background

// A run of cell pixels along a cell row, each reached by two or more writes of a group
// routine, with the motif pixels whose writes come last in the routine's plain order (X
// ascending, then Y, then table order): (X, Y) for the first pixel, one step (dX, dY) further
// for each next one.
struct TrechoDisputado {
    int32_t coluna = 0, linha = 0, n = 0; // in the cell
    int32_t X = 0, Y = 0, dX = 0, dY = 0; // in the motif
};

// The routines of groups 9 to 12 copy the motif along scan lines, in whatever order walks
// memory best, and then give the pixels of these runs their last writes. Which they are depends
// only on the group and the sizes, so the list is worked out once for each (lattice_rect).
struct DisputasDaCelula {
    int32_t grupo = 0; // 0: not worked out
    int32_t Larg = 0, Alt = 0;
    QSize celula;
    std::vector<TrechoDisputado> trechos; // in the order of the cell's memory
};

struct Estado {
    int32_t Orbifold = 0; // current group, 1 to 17
    bool Escreve = false; // a stroke is under way
    QImage Bitmap;        // the cell that the current group builds and paves with
    int32_t Larg = 0;     // motif width when a group button was last pressed
    int32_t Alt = 0;      // motif height when a group button was last pressed
    int32_t Lado = 0;     // side length of the hexagonal cells
    Point P1, P2, P3, P4; // work points of the hexagonal routines
    Point V;              // work vector of the hexagonal routines
    QRgb Cor = 0;         // the colour just read from the motif
    // How the triangle copies evaluate their source positions (the same pixels either way).
    Avaliacao AvaliacaoDasCopias = Avaliacao::Rapida;
    // When set, the hexagonal routines append the destination of every triangle copy they
    // make, in order (a quadrilateral gives its two triangles): a window into the construction.
    std::vector<Triangulo> *RegistroDestinos = nullptr;

    QImage Image3; // the motif (any size, opaque RGB32)
    QImage Image1; // the thumbnail's surface, 100 x 100
    QImage Image2; // the canvas; null until the first paving or save

    QSize TamanhoTela{1200, 1000}; // the canvas control's size
    QPoint CanetaImage1;           // pen position on the thumbnail
    QPoint CanetaImage3;           // pen position on the motif
    DisputasDaCelula Disputas;     // kept from one rebuild to the next
    std::vector<int32_t> Rascunho; // scratch of the cell routines, kept so reruns allocate nothing

    // The canvas picture, created white at the control's size on first use.
    QImage &Tela();
};

// Paves the canvas with `Graphic`.
void Tessamura(Estado &s, const QImage &Graphic);

// The motif's pixel (x, y); outside the motif, its nearest pixel.
inline QRgb LeMotivo(const Estado &s, int x, int y) {
    return LePixelProximo(s.Image3, x, y);
}

// Draws the motif on the thumbnail with its top-left corner at (0, 0).
void DesenhaMotivoNaMiniatura(Estado &s);

// Paints thumbnail pixel (x, y) grey; writes outside the thumbnail are dropped.
inline void Sombreia(Estado &s, int x, int y) {
    EscrevePixel(s.Image1, x, y, Cinza);
}

using Rotina = void (*)(Estado &);
// Computes the cell size for the current Larg and Alt (setting Lado where the group uses it).
using Dimensionamento = QSize (*)(Estado &);

// The common shape of the button handlers of groups 2 to 17: set Orbifold, Larg and Alt, size
// the cell (all white), run the cell routine, redraw the thumbnail and shade it where the group
// reads only part of the motif (`sombreia` may be null). Returns false, with the state exactly
// as it was, when the cell cannot be allocated.
bool CliqueDeGrupo(Estado &s, int32_t grupo, Dimensionamento dimensiona, Rotina desenvolve,
                   Rotina sombreia);

} // namespace tessamura
