// What the fuzz targets share: stopping on a broken promise, and pictures of random pixels.
#pragma once

#include <QImage>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace tessamura::fuzz {

// Stops the run with the promise that was broken; the fuzzer keeps the input.
inline void Exige(bool condicao, const char *o_que) {
    if (!condicao) {
        std::fprintf(stderr, "fuzz: %s\n", o_que);
        std::abort();
    }
}

// A picture of w x h pixels from a generator started by the input, every pixel unlike its
// neighbours (so that a misplaced copy shows) and none pure white (so that white in a cell
// built from it shows the fill).
inline QImage Aleatoria(FuzzedDataProvider &d, int w, int h) {
    uint32_t estado = d.ConsumeIntegral<uint32_t>() | 1u;
    QImage imagem(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y));
        for (int x = 0; x < w; ++x) {
            estado ^= estado << 13;
            estado ^= estado >> 17;
            estado ^= estado << 5;
            linha[x] = 0xFF000000u | (estado & 0xFFFFFFu);
            if (linha[x] == 0xFFFFFFFFu)
                linha[x] = 0xFFFFFFFEu;
        }
    }
    return imagem;
}

} // namespace tessamura::fuzz
