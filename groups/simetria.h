// What a pattern has: its mirrors, glide axes and turn centres, where the construction puts them.
// Points are in the pixel coordinates of the cell and the canvas: pixel (x, y) is the point
// (x, y), so the line x = Larg - 1/2 runs between two columns of pixels.
#pragma once

#include <QRectF>
#include <QSize>
#include <QtGlobal>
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
};

// The values of a pattern, for holding its elements against it: equal values are equal colours.
// The plane is one cell of a pattern that repeats it, or, when `repete` is false, all of the
// pattern that is had (the part of a larger cell that the canvas shows).
struct Padrao {
    const uint32_t *valores = nullptr;
    int32_t largura = 0, altura = 0;
    qsizetype passo = 0; // values from one row to the next
    bool repete = false;
    QSize tela; // the canvas that shows the pattern, over which its elements should hold

    bool Existe(long long x, long long y) const {
        return repete || (x >= 0 && y >= 0 && x < largura && y < altura);
    }
    // The value at (x, y), which must exist.
    uint32_t Valor(long long x, long long y) const {
        if (repete) {
            x %= largura;
            y %= altura;
            x += x < 0 ? largura : 0;
            y += y < 0 ? altura : 0;
        }
        return valores[y * passo + x];
    }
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

// Calls `faz` with every element that meets `area`, each once: a line cut to `area`, a turn
// centre inside it.
void ElementosNaArea(const SimetriaDoPadrao &s, const QRectF &area,
                     const std::function<void(const Elemento &)> &faz);

// The rectangle of a picture of that size in pixel coordinates: from (-1/2, -1/2) to
// (width - 1/2, height - 1/2).
QRectF AreaDaFigura(QSizeF tamanho);

} // namespace tessamura
