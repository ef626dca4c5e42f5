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

    QRgb cor = Preto;
    // In pixels of the motif; the canvas shows the motif at its own scale.
    int32_t largura = 1;
    // Each pixel takes the colour in proportion to how much of it the pen covers.
    bool suave = false;
    // Paints back the motif as it was last loaded instead of the colour.
    bool borracha = false;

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
    // With `todos`, `cobre` is also called, with coverage 0, for the pixels that the pen leaves
    // out within a pixel and a half of its edge.
    template <class Cobre>
    void Segmento(const Caneta &caneta, QPoint de, QPoint ate, QSize plano, Cobre &&cobre,
                  bool todos = false) {
        Segmento(caneta, QPointF(de), QPointF(ate), plano, cobre, todos);
    }
    // The same between points that fall between pixels, as a pen on a zoomed view lands (pixel
    // (x, y)'s middle is the point (x, y)): a wider pen measures from the points as they are,
    // the thin one draws from the pixel each point lies in.
    template <class Cobre>
    void Segmento(const Caneta &caneta, QPointF de, QPointF ate, QSize plano, Cobre &&cobre,
                  bool todos = false);

    // The pixel that the point (x, y) lies in.
    static QPoint PixelDe(QPointF p) {
        return QPoint(int32_t(std::floor(p.x() + 0.5)), int32_t(std::floor(p.y() + 0.5)));
    }

    // A stroke has ended: a mask of a large plane is given back rather than kept for the next.
    void Solta() {
        if (mascara_.sizeInBytes() > (qsizetype(4) << 20))
            mascara_ = QImage();
    }

  private:
    // How far past the pen's edge `todos` reaches.
    static constexpr double Perto = 1.5;
    static double Distancia(QPointF p, QPointF a, QPointF b);
    // The thin line's pixels, 255 where drawn, into the mask.
    void LinhaFina(QPoint de, QPoint ate, QSize plano);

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
        std::unique_ptr<uint8_t[]> visto; // while the stroke is under way: see Ve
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
    // Notes that a pixel of the plane the stroke is drawn on, near the pen, shows pixel (x, y):
    // its coverage is that pixel's to say, even where the pen left it out.
    void Ve(int32_t x, int32_t y);
    // Whether one has.
    bool Visto(int32_t x, int32_t y) const;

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

template <class Cobre>
void Rasterizador::Segmento(const Caneta &caneta, QPointF deF, QPointF ateF, QSize plano,
                            Cobre &&cobre, bool todos) {
    const QRect area(QPoint(0, 0), plano);
    if (caneta.Fina()) {
        const QPoint de = PixelDe(deF), ate = PixelDe(ateF);
        const QRect caixa = QRect(QPoint(std::min(de.x(), ate.x()), std::min(de.y(), ate.y())),
                                  QPoint(std::max(de.x(), ate.x()), std::max(de.y(), ate.y()))) &
                            area;
        if (caixa.isEmpty())
            return;
        LinhaFina(de, ate, plano);
        for (int32_t y = caixa.top(); y <= caixa.bottom(); ++y) {
            uint8_t *linha = mascara_.scanLine(y);
            for (int32_t x = caixa.left(); x <= caixa.right(); ++x)
                if (linha[x]) {
                    linha[x] = 0;
                    cobre(x, y, CoberturaTotal);
                } else if (todos && Distancia(QPointF(x, y), de, ate) <= Perto + 0.5)
                    cobre(x, y, uint8_t{0});
        }
        return;
    }
    const double raio = caneta.largura / 2.0;
    const int32_t alcance = int32_t(raio + Perto) + 1;
    const QPoint de = PixelDe(deF), ate = PixelDe(ateF);
    const QRect caixa =
        QRect(QPoint(std::min(de.x(), ate.x()) - alcance, std::min(de.y(), ate.y()) - alcance),
              QPoint(std::max(de.x(), ate.x()) + alcance, std::max(de.y(), ate.y()) + alcance)) &
        area;
    const double ax = deF.x(), ay = deF.y();
    const double dx = ateF.x() - ax, dy = ateF.y() - ay;
    const double comprimento2 = dx * dx + dy * dy;
    for (int32_t y = caixa.top(); y <= caixa.bottom(); ++y)
        for (int32_t x = caixa.left(); x <= caixa.right(); ++x) {
            // The distance from the pixel's centre to the nearest point of the segment.
            const double px = x - ax, py = y - ay;
            double t = comprimento2 > 0 ? (px * dx + py * dy) / comprimento2 : 0;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const double ex = px - t * dx, ey = py - t * dy;
            const double distancia = std::sqrt(ex * ex + ey * ey);
            if (distancia > raio + Perto + 0.5)
                continue;
            uint8_t a = 0;
            if (caneta.suave) {
                const double c = raio + 0.5 - distancia;
                if (c > 0)
                    a = c >= 1 ? CoberturaTotal : uint8_t(std::nearbyint(c * CoberturaTotal));
            } else if (distancia <= raio)
                a = CoberturaTotal;
            if (a || todos)
                cobre(x, y, a);
        }
}

} // namespace tessamura
