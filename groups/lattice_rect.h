// Groups 2 to 12 and 18: cells filled by index arithmetic from the motif. Each group's routine
// reads the part of the motif that the group uses and writes every pixel read to a fixed list of
// cell positions.
#pragma once

#include "grupo.h"

#include <span>

namespace tessamura {

// Groups 2 to 12 and 18, by number.
std::span<const Grupo> GruposRetangulares();

} // namespace tessamura
