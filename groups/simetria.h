// What a pattern has: its mirrors, glide axes and turn centres, where the construction puts them.
// Points are in the pixel coordinates of the cell and the canvas: pixel (x, y) is the point
// (x, y), so the line x = Larg - 1/2 runs between two columns of pixels.
#pragma once

#include <QRectF>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tessamura {

struct PontoR {
    double x = 0, y = 0;
    friend bool operator==(PontoR, PontoR) = default;
};

enum class TipoElemento { Espelho, Deslizamento, Rotacao };

// Where the construction makes an element of a pattern whose cell is built by copying triangles
// (groups 13 to 17): the pixels near it on which the pattern has it. Such a construction makes
// each element of the group several times over, once for each pair of its copies that meet
// there, and its rounding puts each of them a pixel or so from the others; the element is listed
// where one pair puts it, and these are that pair's pixels.
struct Testemunha {
    bool tem = false;
    // A turn: the pixels between the directions `de` and `ate` (degrees, counter-clockwise on the
    // screen, `ate` > `de`) from its centre, which a turn by `sentido` (+1 counter-clockwise, -1
    // clockwise) times 360 / order degrees carries onto the other piece.
    double de = 0, ate = 0;
    int sentido = 1;
    // A line: the stretch from `de` to `ate` of its length (fractions from its first end) and its
    // side (+1 left of the way from its first end to its second as seen on the screen, -1 right,
    // 0 both) that the reflection carries across, shifted by the glide forward.
    int lado = 0;
};

struct Elemento {
    TipoElemento tipo = TipoElemento::Rotacao;
    // A mirror or a glide axis: the segment from `de` to `ate`, or, when `reta` is set, the whole
    // line through them.
    PontoR de, ate;
    bool reta = false;
    PontoR desloca; // a glide's shift, along its axis
    PontoR centro;  // a turn centre
    int ordem = 0;  // a turn's order: 2, 3, 4 or 6
    // Which way a turn centre's mark is turned, in degrees (counter-clockwise on the screen): a
    // lens lies along it, a polygon has a side across it. The marks follow the lattice.
    double angulo = 0;
    Testemunha testemunha;
};

// The values of a pattern, for holding its elements against it: `valor` at (x, y), where `existe`
// says the pattern has that pixel. Equal values are equal colours.
struct Padrao {
    std::function<uint32_t(long long x, long long y)> valor;
    std::function<bool(long long x, long long y)> existe;
};

// Lines across the plane and turn centres, for the groups built by index arithmetic.
Elemento EspelhoVertical(double x);
Elemento EspelhoHorizontal(double y);
// The mirror along the whole line through a and b.
Elemento EspelhoAoLongo(PontoR a, PontoR b);
Elemento DeslizamentoVertical(double x, double desloca);
Elemento DeslizamentoHorizontal(double y, double desloca);
// The glide along the whole line through a and b, by `desloca` (along it).
Elemento DeslizamentoAoLongo(PontoR a, PontoR b, PontoR desloca);
Elemento Centro(PontoR c, int ordem, double angulo = 0);

// The elements of a pattern, cell by cell: those of the cell at (0, 0), which the paving repeats
// at every multiple of the cell's width and height. A line that the paving carries onto itself
// is listed once.
struct SimetriaDoPadrao {
    QSize celula;
    std::vector<Elemento> elementos;
    // For a pattern that does not fill the picture, the rows between which its cells lie (from
    // the first line to the second, in pixel coordinates): a border's strip, or none for a
    // rosette, which has no cell (the two lines one). Unset: the cells fill the picture.
    std::optional<std::pair<double, double>> faixa;
};

// Calls `faz` with every element that meets `area`, each once: a line cut to `area` (and its
// witness's stretch with it), a turn centre inside it.
void ElementosNaArea(const SimetriaDoPadrao &s, const QRectF &area,
                     const std::function<void(const Elemento &)> &faz);

// The rectangle of a picture of that size in pixel coordinates: from (-1/2, -1/2) to
// (width - 1/2, height - 1/2).
QRectF AreaDaFigura(QSizeF tamanho);

} // namespace tessamura
