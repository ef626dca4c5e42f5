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

// The pen that draws on the thumbnail and on the canvas alike.
struct Caneta {
    static constexpr int32_t LarguraMinima = 1, LarguraMaxima = 100;
    static constexpr int32_t OpacidadeMinima = 1, OpacidadeMaxima = 100;

    QRgb cor = Preto;
    // In pixels of the motif; the canvas shows the motif at its own scale.
    int32_t largura = 1;
    // Each pixel takes the colour in proportion to how much of it the pen covers.
    bool suave = false;
    // Paints back the motif as it was last loaded instead of the colour.
    bool borracha = false;
    // In per cent: a stroke lays its colour at its coverage times this.
    int32_t opacidade = OpacidadeMaxima;

    // The plain one-pixel line, which the thumbnail has always drawn.
    bool Fina() const { return largura <= 1 && !suave; }
};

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
class Rasterizador {
  public:
    template <class Cobre>
    void Segmento(const Caneta &caneta, QPoint de, QPoint ate, QSize plano, Cobre &&cobre);
    // The same from points between pixels: a segment carried onto the motif from a turned copy.
    // The thin pen draws the painter's one-pixel line between them.
    template <class Cobre>
    void Segmento(const Caneta &caneta, QPointF de, QPointF ate, QSize plano, Cobre &&cobre);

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
    void Fina(const Linha &linha, QRect caixa, QSize plano, Cobre &cobre);
    // The wider pen: every pixel whose centre lies near the segment, by its distance.
    template <class Cobre>
    void Larga(const Caneta &caneta, QPointF de, QPointF ate, QSize plano, Cobre &cobre);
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

template <class Linha, class Cobre>
void Rasterizador::Fina(const Linha &linha, QRect caixa, QSize plano, Cobre &cobre) {
    caixa &= QRect(QPoint(0, 0), plano);
    if (caixa.isEmpty())
        return;
    PreparaMascara(plano);
    LinhaFina(linha);
    for (int32_t y = caixa.top(); y <= caixa.bottom(); ++y) {
        uint8_t *l = mascara_.scanLine(y);
        for (int32_t x = caixa.left(); x <= caixa.right(); ++x)
            if (l[x]) {
                l[x] = 0;
                cobre(x, y, CoberturaTotal);
            }
    }
}

template <class Cobre>
void Rasterizador::Larga(const Caneta &caneta, QPointF de, QPointF ate, QSize plano, Cobre &cobre) {
    const double raio = caneta.largura / 2.0;
    const double alcance = raio + 1;
    const QRect caixa = QRect(QPoint(int32_t(std::floor(std::min(de.x(), ate.x()) - alcance)),
                                     int32_t(std::floor(std::min(de.y(), ate.y()) - alcance))),
                              QPoint(int32_t(std::ceil(std::max(de.x(), ate.x()) + alcance)),
                                     int32_t(std::ceil(std::max(de.y(), ate.y()) + alcance)))) &
                        QRect(QPoint(0, 0), plano);
    const double ax = de.x(), ay = de.y();
    const double dx = ate.x() - ax, dy = ate.y() - ay;
    const double comprimento2 = dx * dx + dy * dy;
    for (int32_t y = caixa.top(); y <= caixa.bottom(); ++y)
        for (int32_t x = caixa.left(); x <= caixa.right(); ++x) {
            // The distance from the pixel's centre to the nearest point of the segment.
            const double px = x - ax, py = y - ay;
            double t = comprimento2 > 0 ? (px * dx + py * dy) / comprimento2 : 0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double ex = px - t * dx, ey = py - t * dy;
            const double distancia = std::sqrt(ex * ex + ey * ey);
            uint8_t a = 0;
            if (caneta.suave) {
                const double c = raio + 0.5 - distancia;
                if (c > 0)
                    a = c >= 1 ? CoberturaTotal : uint8_t(std::nearbyint(c * CoberturaTotal));
            } else if (distancia <= raio)
                a = CoberturaTotal;
            if (a)
                cobre(x, y, a);
        }
}

template <class Cobre>
void Rasterizador::Segmento(const Caneta &caneta, QPoint de, QPoint ate, QSize plano,
                            Cobre &&cobre) {
    if (!caneta.Fina()) {
        Larga(caneta, QPointF(de), QPointF(ate), plano, cobre);
        return;
    }
    const QRect caixa(QPoint(std::min(de.x(), ate.x()), std::min(de.y(), ate.y())),
                      QPoint(std::max(de.x(), ate.x()), std::max(de.y(), ate.y())));
    Fina(QLine(de, ate), caixa, plano, cobre);
}

template <class Cobre>
void Rasterizador::Segmento(const Caneta &caneta, QPointF de, QPointF ate, QSize plano,
                            Cobre &&cobre) {
    if (!caneta.Fina()) {
        Larga(caneta, de, ate, plano, cobre);
        return;
    }
    // The painter's line between points reaches the pixels whose centres lie within half a
    // pixel of its ends' box.
    const QRect caixa(QPoint(int32_t(std::floor(std::min(de.x(), ate.x()))) - 1,
                             int32_t(std::floor(std::min(de.y(), ate.y()))) - 1),
                      QPoint(int32_t(std::ceil(std::max(de.x(), ate.x()))) + 1,
                             int32_t(std::ceil(std::max(de.y(), ate.y()))) + 1));
    Fina(QLineF(de, ate), caixa, plano, cobre);
}

} // namespace tessamura
