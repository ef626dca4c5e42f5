// Groups 13 to 17: hexagonal cells completed by triangle copies.
#pragma once

#include "estado.h"

namespace tessamura {

void DesenvolveS333(Estado &s);
void DesenvolveD333(Estado &s);
void DesenvolveD33(Estado &s);
void DesenvolveS632(Estado &s);
void DesenvolveD632(Estado &s);

// Button handlers; false when the cell could not be allocated (state unchanged).
bool S333Click(Estado &s);
bool D333Click(Estado &s);
bool D33Click(Estado &s);
bool S632Click(Estado &s);
bool D632Click(Estado &s);

} // namespace tessamura
