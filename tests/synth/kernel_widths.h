// Tests parameterised over the renderer's kernel widths: every width this
// processor runs (the scalar one always), each made the active one for the
// test and the previous one restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synth/render_kernels.h"

inline std::vector<KernelWidth> RunnableKernelWidths() {
    std::vector<KernelWidth> widths;
    for (KernelWidth w : {KernelWidth::Scalar, KernelWidth::Sse2, KernelWidth::Avx2, KernelWidth::Avx512}) {
        if (KernelsOfWidth(w) != nullptr) widths.push_back(w);
    }
    return widths;
}

inline std::string KernelWidthTestName(const ::testing::TestParamInfo<KernelWidth>& info) {
    return std::string(KernelWidthName(info.param));
}

class KernelWidthTest : public ::testing::TestWithParam<KernelWidth> {
protected:
    void SetUp() override { ASSERT_TRUE(UseKernels(GetParam())); }
    void TearDown() override { UseKernels(previous_); }

private:
    KernelWidth previous_ = ActiveKernels().width;
};

#define INSTANTIATE_FOR_KERNEL_WIDTHS(suite) \
    INSTANTIATE_TEST_SUITE_P(Widths, suite, ::testing::ValuesIn(RunnableKernelWidths()), KernelWidthTestName)
