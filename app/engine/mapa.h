// The map of a pattern: where each shown pixel of the current group's cell takes its colour
// from.
#pragma once

#include "raster.h"

#include <QSize>
#include <memory>

namespace tessamura {

// Where every pixel of the current group's cell takes its colour from: the index of a motif
// pixel plus one (row * passoMotivo + column + 1), or IndiceVazio for the white fill. It depends
// only on the group and the sizes, never on colours, so a button press works it out once and every
// rebuild after it is a copy through it. It holds only the top-left part of the cell that the
// canvas shows (the whole cell when that fits the canvas).
struct Mapa {
    Matriz indices; // the shown part of the cell, its top-left corner
    // Where each of its pixels takes its value from, when it was made by following the pixels
    // back (see Memoria): a map for a motif of another size is read through them.
    std::shared_ptr<const Matriz> origens;
    QSize celula; // the whole cell's size
    // The motif that the indices refer to; a motif of another size needs a map of its own.
    int32_t largMotivo = 0, altMotivo = 0;
    qsizetype passoMotivo = 0;

    // Whether it holds the whole cell, not only the part that the canvas shows.
    bool Inteiro() const {
        return indices.largura() == celula.width() && indices.altura() == celula.height();
    }
};

} // namespace tessamura
