// Drawing: the pen, what a segment of a stroke covers, and a stroke laid over a picture at the
// largest coverage it has given each pixel.
#pragma once

#include "cores.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tessamura {

constexpr QRgb Preto = 0xFF000000;

// How a tablet's pressure, 0 to 1, shapes the pen. A mouse presses at 1, where the pen is as
// it is set.
struct AjustesDePressao {
    static constexpr int32_t MinimaMinima = 1, MinimaMaxima = 100;
    static constexpr double GamaMinimo = 0.3, GamaMaximo = 3;

    bool naLargura = true;      // a lighter touch draws thinner
    bool naOpacidade = true;    // and fainter
    int32_t larguraMinima = 20; // the width at no pressure, in per cent of the pen's
    // The curve's one bend: the pressure that counts is the pressure to this power.
    double gama = 1;

    friend bool operator==(const AjustesDePressao &, const AjustesDePressao &) = default;
};

// The pen at one point of a stroke, as the pressure there makes it.
struct Ponta {
    double largura = 1;   // in pixels
    double opacidade = 1; // 0 to 1

    friend bool operator==(const Ponta &, const Ponta &) = default;
};

// How a fill finds its region: pixels within `tolerancia` of the clicked one's colour on each
// channel, the region grown by `cresce` pixels into the soft rim of its outline, with gaps in
// the outline narrower than `fechaFendas` pixels held closed.
struct OpcoesDePreenchimento {
    static constexpr int32_t ToleranciaMinima = 0, ToleranciaMaxima = 255;
    static constexpr int32_t CresceMinimo = 0, CresceMaximo = 4;
    static constexpr int32_t FechaFendasMinimo = 0, FechaFendasMaximo = 8;

    // How far, on each channel, a pixel's colour may lie from the clicked pixel's and still be
    // filled.
    int32_t tolerancia = 16;
    // Grow: how many pixels of the outline around the region are taken in as well, so that the
    // anti-aliased rim of a soft line leaves no pale halo between the fill and the line.
    int32_t cresce = 1;
    // Close gaps: the outline is taken as fechaFendas / 2 pixels thicker on every side while the
    // region is found, so that a gap in it narrower than fechaFendas (for an even value, also one
    // of exactly fechaFendas) does not let the fill out; the region then reaches back to the
    // outline itself.
    int32_t fechaFendas = 0;

    friend bool operator==(const OpcoesDePreenchimento &, const OpcoesDePreenchimento &) = default;
};

// The pen that draws on the thumbnail and on the canvas alike.
struct Caneta {
    static constexpr int32_t LarguraMinima = 1, LarguraMaxima = 100;
    static constexpr int32_t OpacidadeMinima = 1, OpacidadeMaxima = 100;
    static constexpr int32_t SuavizacaoMaxima = 100;
    static constexpr size_t MaximoDeRecentes = 8;

    QRgb cor = Preto;
    // In pixels of the motif; the canvas shows the motif at its own scale.
    int32_t largura = 1;
    // Each pixel takes the colour in proportion to how much of it the pen covers.
    bool suave = false;
    // Paints back the motif as it was last loaded instead of the colour.
    bool borracha = false;
    // A click fills the region around it instead of drawing (the window's Fill tool).
    bool balde = false;
    // In per cent: a stroke lays its colour at its coverage times this.
    int32_t opacidade = OpacidadeMaxima;
    AjustesDePressao pressao;
    // 0 to 100: how far the pen lags behind the mouse, following the average of its recent
    // positions, to steady a shaky hand. At 0 it follows the mouse exactly.
    int32_t suavizacao = 0;
    // The colours drawn with lately, newest first.
    std::vector<QRgb> recentes;
    // The Fill tool's.
    OpcoesDePreenchimento preenchimento;

    // The plain one-pixel line, which the thumbnail has always drawn.
    bool Fina() const { return largura <= 1 && !suave; }
    // The pen under `pressao` (0 to 1): a lighter touch narrows it towards its least width and
    // fades it, each as asked, through the curve. At 1 it is the pen as set.
    Ponta NaPressao(double pressao) const;
    // `cor` becomes the newest of the recent colours.
    void LembraCor(QRgb c);
    // Width, opacity, pressure, smoothing and the fill's options held to their limits.
    void Limita();

    friend bool operator==(const Caneta &, const Caneta &) = default;
};

// Which tool a pen is: the pen itself, the eraser or the fill.
enum class Ferramenta { Pincel, Borracha, Balde };
inline Ferramenta FerramentaDe(const Caneta &caneta) {
    return caneta.balde ? Ferramenta::Balde
                        : (caneta.borracha ? Ferramenta::Borracha : Ferramenta::Pincel);
}
// The pen with `f` on.
inline Caneta ComFerramenta(Caneta caneta, Ferramenta f) {
    caneta.borracha = f == Ferramenta::Borracha;
    caneta.balde = f == Ferramenta::Balde;
    return caneta;
}

// The largest coverage: the pen's colour as it is.
constexpr uint8_t CoberturaTotal = 255;

// What one segment of a stroke covers on a plane of `plano` (its rectangle: (0, 0) and its
// size): each covered pixel with its coverage, 1 to CoberturaTotal, to `cobre(x, y, a)`.
//
// The thin pen covers the pixels of the line that a painter draws from `de` to `ate` on a
// picture of the plane's size (the clipping to the plane moves a few of a long line's pixels,
// so it is drawn on a mask of the plane's own size, kept in `mascara`). A wider pen covers
// every pixel whose centre lies within largura / 2 of the segment, round at the ends; a soft one
// covers them in proportion, 1 within largura / 2 - 1/2, falling to 0 over the pen's last pixel.
//
// The pen may differ at the segment's two ends (a tablet's pressure): its width and opacity then
// go from one to the other along it. The coverage is the pen's times its opacity there.
class Rasterizador {
  public:
    // The pen's two ends, the same by default: the pen as it is set.
    struct Pontas {
        Ponta de, ate;
    };
    static Pontas Iguais(const Caneta &caneta) {
        const Ponta p = caneta.NaPressao(1);
        return {p, p};
    }

    template <class Cobre>
    void Segmento(const Caneta &caneta, QPoint de, QPoint ate, QSize plano, Cobre &&cobre) {
        Segmento(caneta, de, ate, plano, cobre, Iguais(caneta));
    }
    template <class Cobre>
    void Segmento(const Caneta &caneta, QPoint de, QPoint ate, QSize plano, Cobre &&cobre,
                  const Pontas &pontas);
    // The same from points between pixels: a segment carried onto the motif from a turned copy.
    // The thin pen draws the painter's one-pixel line between them.
    template <class Cobre>
    void Segmento(const Caneta &caneta, QPointF de, QPointF ate, QSize plano, Cobre &&cobre) {
        Segmento(caneta, de, ate, plano, cobre, Iguais(caneta));
    }
    template <class Cobre>
    void Segmento(const Caneta &caneta, QPointF de, QPointF ate, QSize plano, Cobre &&cobre,
                  const Pontas &pontas);

    // The pixel that the point (x, y) lies in (pixel (x, y)'s middle is the point (x, y)).
    static QPoint PixelDe(QPointF p) {
        return QPoint(int32_t(std::floor(p.x() + 0.5)), int32_t(std::floor(p.y() + 0.5)));
    }

    // A stroke has ended: a mask of a large plane is given back rather than kept for the next.
    void Solta() {
        if (mascara_.sizeInBytes() > (qsizetype(4) << 20))
            mascara_ = QImage();
    }

  private:
    // The thin line's pixels, 255 where drawn, into the mask, and then to `cobre` within `caixa`.
    template <class Linha, class Cobre>
    void Fina(const Linha &linha, QRect caixa, QSize plano, Cobre &cobre, const Pontas &pontas);
    // The wider pen: every pixel whose centre lies near the segment, by its distance.
    template <class Cobre>
    void Larga(const Caneta &caneta, QPointF de, QPointF ate, QSize plano, Cobre &cobre,
               const Pontas &pontas);
    void PreparaMascara(QSize plano);
    void LinhaFina(QLine linha);
    void LinhaFina(QLineF linha);

    QImage mascara_; // Grayscale8, the plane's size, zero but where a line is being read
};

// A stroke under way on one picture: every pixel it has reached, with the colour it had before
// the stroke and the largest coverage the stroke has given it, in square tiles, so that a stroke
// keeps only the part of the picture that it changed.
class Traco {
  public:
    static constexpr int32_t LadoDoLadrilho = 32;

    struct Ladrilho {
        int32_t tx = 0, ty = 0;
        std::unique_ptr<QRgb[]> antes; // LadoDoLadrilho^2 pixels, row by row
        std::unique_ptr<uint8_t[]> cobertura;
        QRect mudou; // once the stroke has ended: the pixels of the picture that it changed
    };

    Traco() = default;
    // A stroke on `imagem`; the eraser paints back `original` (white where it does not reach).
    Traco(QImage *imagem, const QImage *original) : imagem_(imagem), original_(original) {}

    // Lays colour `cor` (the pen's, unless it erases) at coverage a on pixel (x, y), inside the
    // picture, over the colour the pixel had before the stroke; only a coverage larger than
    // the stroke gave the pixel before changes it. Whether it did.
    bool Cobre(int32_t x, int32_t y, uint8_t a, const Caneta &caneta);

    // The coverage the stroke has given pixel (x, y) so far.
    uint8_t Cobertura(int32_t x, int32_t y) const;

    bool Vazio() const { return ladrilhos_.empty(); }
    // Takes the whole stroke back off the picture, which is then as it was before it, and
    // starts it again empty; the rectangles of the picture that it had reached.
    std::vector<QRect> Retrai();
    // The tiles the stroke reached, with the pixels they had before it; the stroke is then empty.
    std::vector<Ladrilho> Entrega();

  private:
    Ladrilho &LadrilhoDe(int32_t tx, int32_t ty);
    const Ladrilho *Procura(int32_t tx, int32_t ty) const;

    QImage *imagem_ = nullptr;
    const QImage *original_ = nullptr;
    std::unordered_map<int64_t, size_t> indice_; // tile (ty << 32 | tx) -> place in ladrilhos_
    std::vector<Ladrilho> ladrilhos_;
    Ladrilho *ultimo_ = nullptr; // the tile of the last pixel: the next is mostly in it
};

// The rectangle of a picture of `tamanho` that a tile covers.
QRect RetanguloDoLadrilho(const Traco::Ladrilho &l, QSize tamanho);

// Swaps a tile's pixels with those of the picture under it: an undo, and the redo after it.
void TrocaLadrilho(Traco::Ladrilho &l, QImage &imagem);

// The colour c laid at coverage a over the colour `sob`.
inline QRgb Mistura(QRgb sob, QRgb c, uint8_t a) {
    if (a == CoberturaTotal)
        return c | 0xFF000000u;
    const uint32_t b = CoberturaTotal - a;
    const auto canal = [&](int desloca) {
        return ((((sob >> desloca) & 0xFFu) * b + ((c >> desloca) & 0xFFu) * a + 127u) / 255u)
               << desloca;
    };
    return 0xFF000000u | canal(16) | canal(8) | canal(0);
}

// Coverage a at opacity o (0 to 1): a itself at full opacity, so that an opaque pen is exactly
// as it has always been.
inline uint8_t Opaco(uint8_t a, double o) {
    return o >= 1 ? a : uint8_t(std::nearbyint(a * o));
}

// Where along the segment from (ax, ay), by (dx, dy), the point (x, y) lies nearest: 0 at its
// start, 1 at its end.
inline double ParametroNoSegmento(double x, double y, double ax, double ay, double dx, double dy) {
    const double comprimento2 = dx * dx + dy * dy;
    const double t = comprimento2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / comprimento2 : 0;
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

template <class Linha, class Cobre>
void Rasterizador::Fina(const Linha &linha, QRect caixa, QSize plano, Cobre &cobre,
                        const Pontas &pontas) {
    caixa &= QRect(QPoint(0, 0), plano);
    if (caixa.isEmpty())
        return;
    PreparaMascara(plano);
    LinhaFina(linha);
    const double o0 = pontas.de.opacidade, o1 = pontas.ate.opacidade;
    const double ax = linha.x1(), ay = linha.y1(), dx = linha.x2() - ax, dy = linha.y2() - ay;
    for (int32_t y = caixa.top(); y <= caixa.bottom(); ++y) {
        uint8_t *l = mascara_.scanLine(y);
        for (int32_t x = caixa.left(); x <= caixa.right(); ++x)
            if (l[x]) {
                l[x] = 0;
                const double o =
                    o0 == o1 ? o0 : o0 + (o1 - o0) * ParametroNoSegmento(x, y, ax, ay, dx, dy);
                if (const uint8_t a = Opaco(CoberturaTotal, o))
                    cobre(x, y, a);
            }
    }
}

template <class Cobre>
void Rasterizador::Larga(const Caneta &caneta, QPointF de, QPointF ate, QSize plano, Cobre &cobre,
                         const Pontas &pontas) {
    const double w0 = pontas.de.largura, w1 = pontas.ate.largura;
    const double o0 = pontas.de.opacidade, o1 = pontas.ate.opacidade;
    const bool constante = w0 == w1 && o0 == o1;
    const double alcance = std::max(w0, w1) / 2.0 + 1;
    const QRect caixa = QRect(QPoint(int32_t(std::floor(std::min(de.x(), ate.x()) - alcance)),
                                     int32_t(std::floor(std::min(de.y(), ate.y()) - alcance))),
                              QPoint(int32_t(std::ceil(std::max(de.x(), ate.x()) + alcance)),
                                     int32_t(std::ceil(std::max(de.y(), ate.y()) + alcance)))) &
                        QRect(QPoint(0, 0), plano);
    const double ax = de.x(), ay = de.y();
    const double dx = ate.x() - ax, dy = ate.y() - ay;
    for (int32_t y = caixa.top(); y <= caixa.bottom(); ++y)
        for (int32_t x = caixa.left(); x <= caixa.right(); ++x) {
            // The distance from the pixel's centre to the nearest point of the segment.
            const double t = ParametroNoSegmento(x, y, ax, ay, dx, dy);
            const double ex = (x - ax) - t * dx, ey = (y - ay) - t * dy;
            const double distancia = std::sqrt(ex * ex + ey * ey);
            const double raio = (constante ? w0 : w0 + (w1 - w0) * t) / 2.0;
            uint8_t a = 0;
            if (caneta.suave) {
                const double c = raio + 0.5 - distancia;
                if (c > 0)
                    a = c >= 1 ? CoberturaTotal : uint8_t(std::nearbyint(c * CoberturaTotal));
            } else if (distancia <= raio)
                a = CoberturaTotal;
            if (a)
                a = Opaco(a, constante ? o0 : o0 + (o1 - o0) * t);
            if (a)
                cobre(x, y, a);
        }
}

template <class Cobre>
void Rasterizador::Segmento(const Caneta &caneta, QPoint de, QPoint ate, QSize plano, Cobre &&cobre,
                            const Pontas &pontas) {
    if (!caneta.Fina()) {
        Larga(caneta, QPointF(de), QPointF(ate), plano, cobre, pontas);
        return;
    }
    const QRect caixa(QPoint(std::min(de.x(), ate.x()), std::min(de.y(), ate.y())),
                      QPoint(std::max(de.x(), ate.x()), std::max(de.y(), ate.y())));
    Fina(QLine(de, ate), caixa, plano, cobre, pontas);
}

template <class Cobre>
void Rasterizador::Segmento(const Caneta &caneta, QPointF de, QPointF ate, QSize plano,
                            Cobre &&cobre, const Pontas &pontas) {
    if (!caneta.Fina()) {
        Larga(caneta, de, ate, plano, cobre, pontas);
        return;
    }
    // The painter's line between points reaches the pixels whose centres lie within half a
    // pixel of its ends' box.
    const QRect caixa(QPoint(int32_t(std::floor(std::min(de.x(), ate.x()))) - 1,
                             int32_t(std::floor(std::min(de.y(), ate.y()))) - 1),
                      QPoint(int32_t(std::ceil(std::max(de.x(), ate.x()))) + 1,
                             int32_t(std::ceil(std::max(de.y(), ate.y()))) + 1));
    Fina(QLineF(de, ate), caixa, plano, cobre, pontas);
}

} // namespace tessamura
