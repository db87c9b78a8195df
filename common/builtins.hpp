// Compiler builtins behind portable functions: each compiler's own spelling,
// and a plain fallback where there is none. The one home of __builtin_ and
// __attribute__ in the tree (scripts/portability_lint.py refuses them
// anywhere else).
#pragma once

#if !defined(__GNUC__) && !defined(__clang__) && defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace common {

// A hint to start loading the cache line at `address`. It never changes
// what a program computes, only when its memory arrives: no hint is a
// correct fallback.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);  // what __builtin_prefetch(p) asks: read, keep
#else
    (void)address;
#endif
}

}  // namespace common
