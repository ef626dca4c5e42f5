// Pictures for the fuzz targets, their pixels from a generator that the input starts.
#pragma once

#include <QImage>

#include <cstdint>

// A w x h picture in which every pixel differs from its neighbours, so that any misplaced copy
// shows.
inline QImage PixelsAleatorios(int w, int h, uint32_t semente) {
    uint32_t estado = semente | 1u;
    QImage figura(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(figura.scanLine(y));
        for (int x = 0; x < w; ++x) {
            estado ^= estado << 13;
            estado ^= estado >> 17;
            estado ^= estado << 5;
            linha[x] = 0xFF000000u | (estado & 0xFFFFFFu);
        }
    }
    return figura;
}
