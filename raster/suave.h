// The smooth sampler: a picture read at a point between its pixels, by bilinear interpolation of
// the four pixels round it, clamped at the picture's edge. A point on a pixel's centre reads that
// pixel exactly, so a copy that only moves pixels by whole steps shows them as they are. The four
// pixels lie within a pixel's diagonal of the point: a stroke's pixel farther than that inside its
// edge shows the pen's colour as it is, which a wider filter would ring.
#pragma once

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessamura {

// The picture's pixels, `passo` values a row.
struct Amostrador {
    const QRgb *pixels = nullptr;
    int32_t largura = 0, altura = 0;
    qsizetype passo = 0;

    QRgb Pixel(int32_t x, int32_t y) const {
        x = std::clamp(x, 0, largura - 1);
        y = std::clamp(y, 0, altura - 1);
        return pixels[qsizetype(y) * passo + x];
    }

    // The colour at (x, y), a pixel's centre on whole numbers.
    QRgb Em(double x, double y) const {
        const double fx = std::floor(x), fy = std::floor(y);
        const double tx = x - fx, ty = y - fy;
        const int32_t x0 = int32_t(fx), y0 = int32_t(fy);
        if (tx == 0 && ty == 0)
            return Pixel(x0, y0) | 0xFF000000u;
        QRgb c00, c10, c01, c11;
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < largura && y0 + 1 < altura) {
            const QRgb *p = pixels + qsizetype(y0) * passo + x0;
            c00 = p[0];
            c10 = p[1];
            c01 = p[passo];
            c11 = p[passo + 1];
        } else {
            c00 = Pixel(x0, y0);
            c10 = Pixel(x0 + 1, y0);
            c01 = Pixel(x0, y0 + 1);
            c11 = Pixel(x0 + 1, y0 + 1);
        }
        // The weights in 65536ths, the sums in integers: within
        // 1/200 of a level of the exact mix.
        const int64_t wx = int64_t(tx * 65536 + 0.5), wy = int64_t(ty * 65536 + 0.5);
        const auto canal = [&](int desloca) {
            const auto v = [&](QRgb c) { return int64_t((c >> desloca) & 0xFF); };
            const int64_t cima = v(c00) * (65536 - wx) + v(c10) * wx;
            const int64_t baixo = v(c01) * (65536 - wx) + v(c11) * wx;
            return uint32_t((cima * (65536 - wy) + baixo * wy + (int64_t(1) << 31)) >> 32);
        };
        return 0xFF000000u | (canal(16) << 16) | (canal(8) << 8) | canal(0);
    }
};

// A point of the sampler made ready for one picture, for the rows that read the same points
// again and again: the index (row times passo, plus column) of the first of the four pixels that
// Em mixes, and Em's weights, in 65536ths, of the next column (bits 0 to 15) and the next row
// (bits 16 to 31). Em's pixels held at the picture's edge are folded in: where Em's two columns
// are the same pixel, or its weight of the second is 65536, the point starts at the one pixel
// that counts and weighs the next 0. A weight of 0 reads no pixel that way, so the four pixels
// read always lie inside the picture, and the mix is Em's to the bit.
constexpr uint32_t SemAmostra = 0xFFFFFFFFu; // the point rounds outside: the pixel keeps its own

// Makes the n points (px[i], py[i]) ready for the picture of `a`; SemAmostra where a point
// rounds outside it (NaN among them).
void PreparaAmostras(const Amostrador &a, const float *px, const float *py, int32_t n,
                     uint32_t *indices, uint32_t *pesos);

// Em at each of n points made ready for the picture of `a` (see PreparaAmostras), into linha[i];
// a point without a sample leaves its pixel alone. Eight points at a time where the processor
// can.
void Amostra(const Amostrador &a, const uint32_t *indices, const uint32_t *pesos, int32_t n,
             QRgb *linha);
// The same a point at a time, on any processor.
void AmostraUmAUm(const Amostrador &a, const uint32_t *indices, const uint32_t *pesos, int32_t n,
                  QRgb *linha);

inline Amostrador AmostradorDe(const QImage &imagem) {
    return {reinterpret_cast<const QRgb *>(imagem.constBits()), imagem.width(), imagem.height(),
            imagem.bytesPerLine() / qsizetype(sizeof(QRgb))};
}

} // namespace tessamura
