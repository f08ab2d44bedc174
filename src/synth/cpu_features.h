// The vector instructions this processor and its operating system run.
#pragma once

struct CpuVectorSupport {
    bool sse2 = false;
    bool avx2 = false;
    bool avx512 = false;  // F, BW and DQ
};

// Found on the first call (a render), not at program start: each question to
// the processor costs microseconds under a hypervisor.
const CpuVectorSupport& CpuVectors();
