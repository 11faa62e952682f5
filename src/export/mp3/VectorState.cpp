/*
 * Clears the upper AVX register halves only on processors that report AVX; the check runs once and
 * is kept in a static.
 */
#include "export/mp3/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tw::mp3 {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}

} // namespace

void ClearUpperVectorState()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpper();
}

#else

void ClearUpperVectorState() {}

#endif

} // namespace tw::mp3
