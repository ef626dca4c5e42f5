// Groups 2 to 12: cells filled by index arithmetic from the motif.
#pragma once

#include "grupo.h"

#include <array>

namespace tessamura {

// The cell routines: each reads the part of the motif that its group uses and writes every
// pixel read to its fixed list of cell positions.
void DesenvolveAnel(Construcao &c);
void DesenvolveKlein(Construcao &c);
void DesenvolveMobius(Construcao &c);
void DesenvolveS2222(Construcao &c);
void DesenvolveP22(Construcao &c);
void DesenvolveD2222(Construcao &c);
void DesenvolveD22(Construcao &c);
void DesenvolveD222(Construcao &c);
void DesenvolveS442(Construcao &c);
void DesenvolveD442(Construcao &c);
void DesenvolveD42(Construcao &c);

// Groups 2 to 12 in button order.
const std::array<Grupo, 11> &GruposRetangulares();

} // namespace tessamura
