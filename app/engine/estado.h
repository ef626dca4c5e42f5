// The program-wide state: one object that every engine routine works on. It is the engine's
// own: nothing outside the engine sees it.
#pragma once

#include "copias.h"
#include "cores.h"
#include "danos.h"
#include "desenho.h"
#include "disposicao.h"
#include "historico.h"
#include "mapa.h"
#include "parte.h"
#include "preenchimento.h"
#include "raster.h"
#include "simetria.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <memory>
#include <optional>

namespace tessamura {

// Memory kept from one press to the next, because memory fresh from the system comes a page
// fault at a time: the map that the last press or load replaced, and the planes that a press
// works the map out on.
struct Reservas {
    Matriz mapa;
    Memoria trabalho;
};

// What the copies of a pattern depend on: the pattern, the sizes its press set, and the canvas.
struct ChaveDasCopias {
    int32_t grupo = 0, Larg = 0, Alt = 0, Lado = 0;
    QSize tela;
    friend bool operator==(const ChaveDasCopias &, const ChaveDasCopias &) = default;
};

// The pen's path through a stroke under way.
struct Percurso {
    QPointF inicio;     // where a straight segment starts: the press, or the last stroke's end
    QPointF mouse;      // where the mouse is: a smoothed pen catches up with it at release
    QPointF pen;        // where the pen is, behind the mouse while smoothing
    double pressao = 1; // at the pen's point
};

struct Estado {
    int32_t Orbifold = 0; // current group, by its number in the group tables
    bool Escreve = false; // a stroke is under way
    // A change since the document was last saved or opened: closing would lose it.
    bool Alterado = false;
    // Counts the changes (strokes' moves, loads, new motifs, undos, redos, presses, openings), so
    // that whoever keeps a copy of the work can tell that it has aged.
    uint64_t Versao = 0;
    // The cell in colours. A rebuild makes it whole when it fits the canvas; of a larger cell only
    // the part the canvas shows is made, and CelulaCompleta makes the whole.
    QImage Bitmap;
    int32_t Larg = 0;                 // motif width when a group button was last pressed
    int32_t Alt = 0;                  // motif height when a group button was last pressed
    int32_t Lado = 0;                 // side length of the hexagonal cells
    std::shared_ptr<const Mapa> mapa; // of the current group, when it has a construction
    // Where a change of the motif shows on the canvas through that map; made for the first
    // stroke after the map.
    MapaDeDanos danos;
    // Which motif pixels are neighbours on the pattern, for the Fill tool: made for the first fill
    // after a press or a load, as `danos`; for Toro, for the motif's size.
    std::shared_ptr<const Vizinhanca> vizinhanca;
    Reservas reservas;
    // The user has been told that the pattern cannot follow the pen, and is told no more until
    // a press or a load makes it follow again.
    bool AvisouQueNaoSegue = false;
    // The canvas shows the pattern of the motif as it is: a stroke then needs to rebuild only
    // what its segment changed.
    bool TelaEmDia = false;

    QImage Image3; // the motif (any size, opaque RGB32)
    QImage Image1; // the thumbnail's surface, 100 x 100
    QImage Image2; // the canvas; null until the first paving or save

    // The mirrors, glide axes and turn centres of the current pattern, cell by cell, once worked
    // out; `simetriaFeita` is false when a press or a load has changed the pattern since.
    SimetriaDoPadrao simetria;
    bool simetriaFeita = false;
    bool MostraSimetria = false; // the overlay is on
    // While it is on, the overlay of the canvas: transparent but for the marks, which the window
    // lays over the canvas where it paints it. The canvas itself never holds them.
    QImage Sobreposicao;

    QSize TamanhoTela; // the canvas control's size
    // Whether the pattern is shown on a canvas: false for a program that only writes the
    // pattern's pictures, which then has no canvas to make and pave.
    bool Pinta = true;
    QPoint CanetaImage1;        // pen position on the thumbnail
    QPoint CanetaImage3;        // pen position on the motif
    QPointF CanetaImage2;       // pen position on the canvas, between pixels on a zoomed view
    bool EscreveNaTela = false; // a stroke on the canvas is under way

    Caneta caneta;
    // The pen's path through the stroke under way on the canvas, and on the thumbnail.
    Percurso percursoTela, percursoMiniatura;
    // Where the last stroke on each ended: a Shift+click's straight segment starts there.
    std::optional<QPointF> fimNaTela;
    std::optional<QPoint> fimNaMiniatura;
    // The motif as it was last loaded (the built-in one, a picture, a new blank one): what the
    // eraser paints back.
    QImage Original;
    // The stroke under way, on the motif and on the thumbnail.
    Traco tracoMotivo, tracoMiniatura;
    Rasterizador rasterMotivo, rasterMiniatura, rasterTela;
    // The copies of the current pattern, when it shows the motif turned (see CopiasAtuais).
    std::shared_ptr<const CopiasDoPadrao> copias;
    // What the smooth sampler reads for each pixel of the gathered cell or part, of those copies:
    // the pixel's point made ready for the motif (see PreparaAmostras), SemAmostra where the
    // pixel keeps the map's. Worked out for the first smooth rebuild, and again only for a motif
    // of another size (see AmostrasDaUnidade).
    struct Amostras {
        int32_t largura = 0, altura = 0;
        QSize motivo; // the motif's size, and values a row, that they were made for
        qsizetype passo = 0;
        std::vector<uint32_t> indices, pesos;
    };
    std::shared_ptr<const Amostras> amostras;
    // Whether each family's turned copies are sampled smoothly (see Familia), by its index.
    bool suave[2] = {SuavePorOmissao(Familia::Rosetas), SuavePorOmissao(Familia::Hexagonais)};
    ChaveDasCopias chaveDasCopias;
    bool copiasFeitas = false;
    Historico historico;
    QRect UltimoRisco;           // the thumbnail's pixels that the last move drew on
    QRegion UltimaMudancaNaTela; // the canvas's pixels that the last move may have changed

    // The canvas picture, created white at the control's size on first use; null when the
    // memory for it cannot be had.
    QImage &Tela();
};

// A change to the work: the document no longer holds it.
inline void MarcaMudanca(Estado &s) {
    s.Alterado = true;
    ++s.Versao;
}

} // namespace tessamura
