// The vector instructions this processor and its operating system run.
#pragma once

struct CpuVectorSupport {
    bool sse2 = false;
    bool avx2 = false;
    bool avx512 = false;  // F, BW and DQ
};

// Asked of the processor on the first call (a render), not at program start:
// each question costs microseconds under a hypervisor.
const CpuVectorSupport& CpuVectors();
