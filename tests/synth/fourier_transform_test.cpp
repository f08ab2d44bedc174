/*
 * Pins down the scaling, sign convention and error exit of ForwardTransform and InverseTransform.
 * Both take a size, two input arrays and two output arrays for the real and imaginary parts. Known
 * spectra fix each direction by itself, and a round trip ties the two together.
 */
#include "synth/fourier_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "synth/rounding.h"

namespace {

constexpr int kN = 256;

TEST(FourierTransform, ImpulseGivesFlatSpectrum) {
    std::vector<double> re(kN, 0.0), im(kN, 0.0), ro(kN), io(kN);
    re[0] = 1.0;
    ForwardTransform(kN, re.data(), im.data(), ro.data(), io.data());
    for (int k = 0; k < kN; ++k) {
        EXPECT_NEAR(ro[k], 1.0, 1e-12);
        EXPECT_NEAR(io[k], 0.0, 1e-12);
    }
    EXPECT_EQ(re[0], 1.0);  // the input is left as it was
}

TEST(FourierTransform, InverseUndoesForward) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    // The round trip covers the smallest accepted size, 2. It succeeds only if the two directions
    // together scale by 1: the forward sums are unscaled, and the inverse divides by n.
    for (int n : {2, 8, 256, 4096}) {
        std::vector<double> re(n), im(n), fr(n), fi(n), br(n), bi(n);
        for (int i = 0; i < n; ++i) {
            re[i] = d(rng);
            im[i] = d(rng);
        }
        ForwardTransform(n, re.data(), im.data(), fr.data(), fi.data());
        InverseTransform(n, fr.data(), fi.data(), br.data(), bi.data());
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(br[i], re[i], 1e-10) << n;
            EXPECT_NEAR(bi[i], im[i], 1e-10) << n;
        }
    }
}

TEST(FourierTransform, CosineLandsInItsTwoBins) {
    const int k = 5;
    std::vector<double> re(kN), im(kN, 0.0), ro(kN), io(kN);
    for (int m = 0; m < kN; ++m) re[m] = std::cos(2 * kPi * k * m / kN);
    ForwardTransform(kN, re.data(), im.data(), ro.data(), io.data());
    for (int b = 0; b < kN; ++b) {
        // A real cosine splits evenly between bin 5 and its mirror 256 - 5 = 251, with 256 / 2 =
        // 128 in each.
        const double expected = (b == k || b == kN - k) ? kN / 2.0 : 0.0;
        EXPECT_NEAR(ro[b], expected, 1e-9) << b;
        EXPECT_NEAR(io[b], 0.0, 1e-9) << b;
    }
}

TEST(FourierTransform, SineHarmonicConventionOfTheEditors) {
    // Bin k = A sin(phi) + i A cos(phi), bin n - k its conjugate, comes back as
    // (2A/n) sin(2 pi k m / n + phi).
    const int k = 3;
    // The output amplitude is 2 x 10 / 256 = 0.078125. A non-zero phase is needed so that both the
    // sine and cosine parts are tested.
    const double a = 10.0, phi = 0.4;
    std::vector<double> re(kN, 0.0), im(kN, 0.0), ro(kN), io(kN);
    re[k] = a * std::sin(phi);
    im[k] = a * std::cos(phi);
    // The mirrored bin must be the conjugate for the output to be real. The positive sine also
    // fixes the sign of the exponent, which the cosine and round-trip tests would not notice if it
    // were swapped in both directions.
    re[kN - k] = a * std::sin(phi);
    im[kN - k] = -a * std::cos(phi);
    InverseTransform(kN, re.data(), im.data(), ro.data(), io.data());
    for (int m = 0; m < kN; ++m) {
        EXPECT_NEAR(ro[m], 2 * a / kN * std::sin(2 * kPi * k * m / kN + phi), 1e-12);
    }
}

TEST(FourierTransformDeathTest, SizeNotAPowerOfTwoEndsTheProgram) {
    std::vector<double> buf(512, 0.0), o1(512), o2(512);
    ScratchDir dir;
    // 1 and 65536 are powers of two but are refused as well. The buffers hold 512 values, so the
    // size must be rejected before any data is touched.
    for (int n : {0, 1, 384, 65536}) {
        // The message goes to standard output, which the child sends to a file.
        const std::string path = dir.Path("out" + std::to_string(n) + ".txt");
        // The statement runs in a child process, so the redirected output does not affect the test
        // program. A failed redirection aborts, which cannot be mistaken for the expected exit
        // code 1.
        EXPECT_EXIT(
            {
                if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::abort();
                InverseTransform(n, buf.data(), buf.data(), o1.data(), o2.data());
            },
            ::testing::ExitedWithCode(1), "")
            << n;
        // The child has ended by now and its normal exit has flushed the message to the file.
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(text, "Error in procedure Fourier:  NumSamples=" + std::to_string(n) +
                            " is not a positive integer power of 2.\n");
    }
}

}  // namespace
