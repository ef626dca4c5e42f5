// What Qt's TIFF reader does not hand on: the embedded ICC profile, and the CMYK numbers
// themselves (Qt makes them RGB by a plain formula, which a CMYK profile cannot then undo).
#pragma once

#include "colour.h"

#include <QString>

namespace tessamura {

// The ICC profile of the TIFF's first picture, or empty.
QByteArray PerfilDoTiff(const QString &nome);

// Reads the TIFF's first picture when it is 8-bit CMYK in strips with its samples side by side
// (as print work is stored), with its profile and orientation; `lida` then says so. Any other
// TIFF is left to Qt's reader, and `lida` is false. On failure returns the reason.
Falha LeCmykDoTiff(const QString &nome, Decodificada *d, bool *lida);

} // namespace tessamura
