// Paving the canvas with a picture, and the gather that makes that picture from the motif
// through a map.
#pragma once

#include "plano.h"

#include <QImage>
#include <cstdint>

namespace tessamura {

// Paves the w x h rectangle `tela` (passo values per row) with copies of the fw x fh picture
// `fonte` at (i*fw, j*fh), row by row from the top-left corner, cut at the edges. `fonte` may
// be the top-left corner of `tela` itself, which then repeats across the rest.
void Pavimenta(QRgb *tela, int32_t w, int32_t h, qsizetype passo, const QRgb *fonte, int32_t fw,
               int32_t fh, qsizetype passoFonte);

// Paves `tela` with copies of `Graphic`. A picture of zero width or height draws nothing.
void Tessamura(QImage &tela, const QImage &Graphic);

// The gather: each pixel of the w x h rectangle `destino` takes the motif pixel that the map
// names at the same place (see IndiceVazio), or `branco` where it holds IndiceVazio. The rectangle
// is worked in small tiles, so that a turned region, whose motif pixels lie along slanting lines,
// reads the motif from a few cache lines at a time.
// Eight pixels at a time where the processor has AVX2; the map's values must then be below 2^31.
void Recolhe(const uint32_t *mapa, qsizetype passoMapa, const QRgb *motivo, QRgb *destino,
             qsizetype passoDestino, int32_t w, int32_t h, QRgb branco);
// The same one pixel at a time: what Recolhe is tested against.
void RecolheSimples(const uint32_t *mapa, qsizetype passoMapa, const QRgb *motivo, QRgb *destino,
                    qsizetype passoDestino, int32_t w, int32_t h, QRgb branco);

} // namespace tessamura
