// The program's own colours. They read the same as 0xRRGGBB in either byte order.
#pragma once

#include <QRgb>

namespace tessamura {

constexpr QRgb Cinza = 0xFF808080;  // the shading of the part of the motif a group does not use
constexpr QRgb Branco = 0xFFFFFFFF; // the cell's background; transparency is flattened onto it

} // namespace tessamura
