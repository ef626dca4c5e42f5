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

inline Amostrador AmostradorDe(const QImage &imagem) {
    return {reinterpret_cast<const QRgb *>(imagem.constBits()), imagem.width(), imagem.height(),
            imagem.bytesPerLine() / qsizetype(sizeof(QRgb))};
}

} // namespace tessamura
