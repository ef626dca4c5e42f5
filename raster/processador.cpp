/*
 * Caches one processor query that picks the gather's loop.
 */
#include "processador.h"

namespace tessamura {

bool TemAvx2() {
#ifdef TESSAMURA_AVX2
    // The first call initialises it, thread-safely.
    static const bool tem = __builtin_cpu_supports("avx2");
    return tem;
#else
    return false;
#endif
}

} // namespace tessamura
