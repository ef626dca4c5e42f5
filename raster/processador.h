// What the processor offers beyond the baseline x86-64, asked once for the whole engine: the
// loops that have a version in wider instructions take it only where the processor runs them.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// The compiler can build AVX2 versions of single functions (target attribute) for this target.
#define TESSAMURA_AVX2 1
#endif

namespace tessamura {

// Whether the processor runs AVX2 instructions (false where none are built).
bool TemAvx2();

} // namespace tessamura
