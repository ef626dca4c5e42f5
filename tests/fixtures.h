// Shared test pictures and helpers.
#pragma once

#include "engine.h"

#include <QImage>
#include <cstdint>

namespace tessamura::teste {

// Random opaque pixels from a fixed seed.
QImage MotivoAleatorio(int largura, int altura, uint32_t semente = 1);
// A red letter "F" on blue: any wrong flip, turn or channel swap shows at once.
QImage MotivoF(int largura, int altura);
// A smooth colour gradient (red grows to the right, green downwards, blue along the diagonal).
QImage MotivoGradiente(int largura, int altura);
// A fresh engine state as after start-up, with `motivo` (RGB32) as the motif.
Estado EstadoCom(const QImage &motivo);
// A solid picture.
QImage Solida(int largura, int altura, QRgb cor);

} // namespace tessamura::teste
