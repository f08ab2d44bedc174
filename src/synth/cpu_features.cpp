#include "synth/cpu_features.h"

// (Clang's C++ does not take that header's _Bool: its builds ask the processor.)
#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/platform/x86.h>) && !defined(__clang__)
// The C library asked the processor once as the program started: its answers
// are read here, as every cpuid instruction costs about 10 microseconds under
// a hypervisor. An "active" feature is one the processor has and whose
// registers the operating system saves.
#include <sys/platform/x86.h>

const CpuVectorSupport& CpuVectors() {
    static const CpuVectorSupport support{
        CPU_FEATURE_ACTIVE(SSE2), CPU_FEATURE_ACTIVE(AVX2),
        CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512DQ)};
    return support;
}
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

#include <cstdint>

namespace {

// The register states the operating system saves (XCR0).
std::uint64_t SavedStates() {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

CpuVectorSupport Ask() {
    CpuVectorSupport s;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return s;
    s.sse2 = (d & bit_SSE2) != 0;
    if ((c & bit_OSXSAVE) == 0) return s;
    const std::uint64_t states = SavedStates();
    const bool avxStates = (states & 0x6) == 0x6;          // SSE and AVX registers
    const bool avx512States = (states & 0xE6) == 0xE6;     // and the mask and upper ZMM registers
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return s;
    s.avx2 = avxStates && (b & bit_AVX2) != 0;
    s.avx512 = avx512States && (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 && (b & bit_AVX512DQ) != 0;
    return s;
}

}  // namespace

const CpuVectorSupport& CpuVectors() {
    static const CpuVectorSupport support = Ask();
    return support;
}
#else
const CpuVectorSupport& CpuVectors() {
    static const CpuVectorSupport none;
    return none;
}
#endif
