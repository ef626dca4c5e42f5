// Groups 13 to 17: hexagonal cells completed by triangle copies. Each group's routine whitens
// the cell, copies in the piece of the motif that holds the group's fundamental region, and
// completes the cell with triangle copies.
#pragma once

#include "copias.h"
#include "grupo.h"

#include <memory>

#include <span>

namespace tessamura {

// Groups 13 to 17 in button order.
std::span<const Grupo> GruposHexagonais();

// The lengths that the three-fold cells (S333, D(333), D3(3)) derive from their side Lado:
// s is about half the lattice period, W the cell's width, H its height, t, m and d the rows of
// the rhombus' corners and of the hexagon's lower corner, v the vertical shift of the copies.
struct Medidas333 {
    int32_t s, W, H, t, m, d, v;
};
Medidas333 MedidasDe333(int32_t Lado);

// The lengths that the six-fold cells (S632, D(632)) derive from their side Lado: s, W, H and t
// as above, u and d the rows of the points at two and four thirds of Lado.
struct Medidas632 {
    int32_t s, W, H, t, u, d;
};
Medidas632 MedidasDe632(int32_t Lado);

// The copies of group `numero`'s cell for the sizes t, as its construction places them (see
// CopiasPorTriangulos); null for a group that is not one of 13 to 17.
std::unique_ptr<CopiasDoPadrao> CopiasHexagonais(int32_t numero, const Tamanhos &t);

} // namespace tessamura
