// Functions built in one version for AVX-512, one for AVX2 and one for any
// x86-64, the widest this processor runs chosen when the program loads:
// loops over a block's samples that the compiler vectorises, and the control
// curves, whose rounding to whole numbers takes one instruction from SSE4.1
// on. Every version gives the same numbers: the integer arithmetic is exact,
// and the floating-point operations are the same IEEE operations in the same
// order (the build contracts no multiply-add and reassociates nothing).
#pragma once

// (Not under the thread sanitizer, whose runtime is not up yet when the
// loader runs the functions that choose the versions.)
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define KAVRILON_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define KAVRILON_VECTOR_CLONES
#endif
