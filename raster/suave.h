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
        const QRgb c00 = Pixel(x0, y0), c10 = Pixel(x0 + 1, y0), c01 = Pixel(x0, y0 + 1),
                   c11 = Pixel(x0 + 1, y0 + 1);
        const auto mistura = [&](int desloca) {
            const auto v = [&](QRgb c) { return double((c >> desloca) & 0xFF); };
            const double cima = v(c00) + (v(c10) - v(c00)) * tx;
            const double baixo = v(c01) + (v(c11) - v(c01)) * tx;
            return cima + (baixo - cima) * ty;
        };
        const double r = mistura(16), g = mistura(8), b = mistura(0);
        const auto canal = [](double v) {
            return uint32_t(std::clamp(std::nearbyint(v), 0.0, 255.0));
        };
        return 0xFF000000u | (canal(r) << 16) | (canal(g) << 8) | canal(b);
    }
};

inline Amostrador AmostradorDe(const QImage &imagem) {
    return {reinterpret_cast<const QRgb *>(imagem.constBits()), imagem.width(), imagem.height(),
            imagem.bytesPerLine() / qsizetype(sizeof(QRgb))};
}

} // namespace tessamura
