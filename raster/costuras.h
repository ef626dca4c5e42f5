// Closing the seams of a map: the pixels that the rounding of the copies' corners leaves
// holding the fill.
#pragma once

#include "plano.h"

#include <cstdint>

namespace tessamura {

// Closes the seams of a map: where two copies meet, the rounding of their corners can leave
// pixels that hold the fill (IndiceVazio). In passes over the plane in row order, each such
// pixel takes the value of the first of its four neighbours, left, right, above, below, that
// did not hold the fill when the pass began; the plane wraps around at its edges, as the paving
// repeats it. The passes stop when no pixel holds the fill, or when one changes nothing (a plane
// with nothing but the fill stays so).
void FechaCosturas(Plano mapa);
// The same on a plane that may be a piece of a larger one: at most `maximoDePassos` passes, and
// wrapping around only at the edges that voltaX (left and right) and voltaY (top and bottom)
// say; beyond the others a pixel has no neighbour. Returns the passes made.
int32_t FechaCosturas(Plano mapa, int32_t maximoDePassos, bool voltaX, bool voltaY);

} // namespace tessamura
