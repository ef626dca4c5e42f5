// The top-left part of a cell, made without making the cell: the paving starts at the cell's
// top-left corner, so of a cell larger than the canvas only that part is ever seen.
#pragma once

#include "grupo.h"

#include <QSize>
#include <cstdint>

namespace tessamura {

// Fills `parte` (the plane of the cell's top-left parte.largura x parte.altura pixels, no larger
// than the cell, whatever it holds) with exactly what group g's construction leaves
// there in a cell of size `celula`, seams closed where the group closes them. `c` carries the
// motif, the fill and the sizes; its plane is ignored. The groups filled pixel by pixel run
// their construction onto the part, since their writes outside it are dropped and they never
// read the cell. The groups that copy triangles of the cell onto itself are followed backwards
// from each pixel of the part through the copies to the start of the construction. Throws
// std::bad_alloc when the memory cannot be had.
//
// A cell that is at most `VezesDaParte` times the part's area is built whole and cut, which is
// faster than following its pixels back and costs memory of a few parts; `sempreDePixelEmPixel`
// follows the pixels back whatever the sizes (the tests hold the two ways against each other).
//
// `memoria`, when given, holds the planes to work on, which are kept for the next call (up to
// LimiteDoRascunho bytes each), and receives the part's origins.
constexpr int64_t VezesDaParte = 8;
constexpr size_t LimiteDoRascunho = size_t{64} << 20;

// Where each pixel of a part that was followed back takes its value from: the start pixel
// (x, y) as (y << 16 | x) + 1, or 0 where the part holds the fill. They depend only on the
// group and the sizes, not on the motif, so a motif of another size is read through them
// without following any pixel back again (ParteDasOrigens). Made only for cells of at most
// 65535 pixels a side.
struct Memoria {
    Matriz rascunho;           // for the piece worked out, or the whole cell
    Matriz rascunhoDasOrigens; // for the piece's origins
    // In: memory to make the origins on. Out: the part's origins, or nothing when the part was
    // not followed back.
    Matriz origens;
};
void ConstroiParte(const Grupo &g, Construcao c, QSize celula, Plano parte,
                   Memoria *memoria = nullptr, bool sempreDePixelEmPixel = false);

// The part whose origins are `origens` (see Memoria), for the motif of c: what ConstroiParte
// gives for it.
void ParteDasOrigens(const Grupo &g, const Construcao &c, const Matriz &origens, Plano parte);

} // namespace tessamura
