// Where on the canvas a change of the motif shows, so that a stroke asks for the painting of
// what it changed and not of the whole canvas.
#pragma once

#include "mapa.h"

#include <QRect>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <vector>

namespace tessamura {

// What a change of the motif may have changed: rectangles of the picture that the canvas
// repeats (the shown part of the cell, or the motif for Toro), and the canvas's pixels where
// they show, in whole tiles of the canvas.
struct Danos {
    std::vector<QRect> naParte;
    QRegion naTela;
};

// For tiles of the part of the cell that the canvas shows, the box of the motif pixels that
// each tile reads: a change of the motif inside a box reaches that tile, and nothing outside it
// does. Worked out from the map once, when the first stroke after a press or a load asks.
class MapaDeDanos {
  public:
    // The tiles' side: small enough that a stroke's tiles hold little it did not change, large
    // enough that the boxes of the shown part (at most the canvas's size) are few.
    static constexpr int32_t Lado = 16;

    MapaDeDanos() = default;
    explicit MapaDeDanos(const Mapa &mapa);

    bool Vazio() const { return parte_.isEmpty(); }

    // What a change of the motif within `mudanca` (motif pixels) may have changed, on a canvas
    // of size `tela` paved with the part.
    Danos Calcula(const QRect &mudanca, QSize tela) const;
    // The same for a change within any of the rectangles `mudancas`.
    Danos Calcula(const std::vector<QRect> &mudancas, QSize tela) const;

  private:
    QSize parte_;
    int32_t colunas_ = 0, linhas_ = 0;
    std::vector<QRect> caixas_; // by tile, row by row; empty where a tile reads no motif pixel
};

// The same for a motif that is itself the cell, repeated across the canvas from (0, 0) (Toro).
Danos DanosDoMotivo(const QRect &mudanca, QSize motivo, QSize tela);
Danos DanosDoMotivo(const std::vector<QRect> &mudancas, QSize motivo, QSize tela);

} // namespace tessamura
