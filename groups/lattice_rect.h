// Groups 2 to 12: cells filled by index arithmetic from the motif.
#pragma once

#include "estado.h"

namespace tessamura {

void DesenvolveAnel(Estado &s);
void DesenvolveKlein(Estado &s);
void DesenvolveMobius(Estado &s);
void DesenvolveS2222(Estado &s);
void DesenvolveP22(Estado &s);
void DesenvolveD2222(Estado &s);
void DesenvolveD22(Estado &s);
void DesenvolveD222(Estado &s);
void DesenvolveS442(Estado &s);
void DesenvolveD442(Estado &s);
void DesenvolveD42(Estado &s);

// Button handlers; false when the cell could not be allocated (state unchanged).
bool AnelClick(Estado &s);
bool KleinClick(Estado &s);
bool MobiusClick(Estado &s);
bool S2222Click(Estado &s);
bool P22Click(Estado &s);
bool D2222Click(Estado &s);
bool D22Click(Estado &s);
bool D222Click(Estado &s);
bool S442Click(Estado &s);
bool D442Click(Estado &s);
bool D42Click(Estado &s);

} // namespace tessamura
