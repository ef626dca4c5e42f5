// Groups 2 to 12 and 18, and the borders 19 to 25: cells filled by index arithmetic from the motif.
// Each group's routine reads the part of the motif that the group uses and writes every pixel read
// to a fixed list of cell positions.
#pragma once

#include "grupo.h"

#include <span>

namespace tessamura {

// Groups 2 to 12 and 18, by number.
std::span<const Grupo> GruposRetangulares();

// The seven borders, groups 19 to 25, by number: cells filled the same way, which a picture
// repeats along one strip.
std::span<const Grupo> Frisos();

} // namespace tessamura
