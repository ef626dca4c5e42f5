// The top-left part of a cell, made without making the cell: the paving starts at the cell's
// top-left corner, so of a cell larger than the canvas only that part is ever seen.
#pragma once

#include "grupo.h"

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <limits>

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
// faster than following its pixels back; `sempreDePixelEmPixel` follows the pixels back whatever
// the sizes (the tests hold the two ways against each other). A construction of more than
// MaximoDeCopias triangle copies is built whole and cut whatever its size.
//
// `memoria`, when given, holds the planes to work on, which are kept for the next call (up to
// LimiteDoRascunho bytes each), and receives the part's origins.
//
// The cost of building a cell grows with its area, that of following a part back with the
// part's; for a canvas-sized part of the groups 13 to 17 the two are about even where the cell
// is 7 to 10 times the part.
constexpr int64_t VezesDaParte = 8;
// Room for the largest plane that a canvas's part routinely asks for, a whole cell of
// VezesDaParte canvases (under 40 MB), so that one press after another works on the same memory
// instead of faulting in fresh pages; a larger plane goes back to the system rather than stay
// with the program between presses.
constexpr size_t LimiteDoRascunho = size_t{64} << 20;
// Sets of a construction's triangle copies as the walk back keeps them, a bit for each copy; and
// so the most copies that it follows.
using MascaraDeCopias = uint32_t;
constexpr size_t MaximoDeCopias = std::numeric_limits<MascaraDeCopias>::digits;

// Where each pixel of a part that was followed back takes its value from: the start pixel
// (x, y) as (y << 16 | x) + 1, or 0 where the part holds the fill. They depend only on the
// group and the sizes, not on the motif, so a motif of another size is read through them
// without following any pixel back again (ParteDasOrigens). Made only for cells of at most
// 65535 pixels a side.
struct Memoria {
    Matriz rascunho;           // for the piece worked out, or the whole cell
    Matriz rascunhoDasOrigens; // for the piece's origins
    // In: memory to make the origins on. Out: the part's origins, or nothing when they were not
    // made: the part was not followed back, or its group leaves no seams.
    Matriz origens;
};
void ConstroiParte(const Grupo &g, Construcao c, QSize celula, Plano parte,
                   Memoria *memoria = nullptr, bool sempreDePixelEmPixel = false);

// The part whose origins are `origens` (see Memoria), for the motif of c: what ConstroiParte
// gives for it.
void ParteDasOrigens(const Grupo &g, const Construcao &c, const Matriz &origens, Plano parte);

} // namespace tessamura
