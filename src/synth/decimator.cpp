#include "synth/decimator.h"

namespace {

struct Coefficients {
    double a;
    double b;
};

constexpr std::array<Coefficients, 7> kSections = {{
    {-0.0818059914960489, -0.851617310611766},
    {0.222016830128966, -0.577307767548826},
    {0.666734041908026, -0.324160656243298},
    {0.905334305586316, -0.204907551217864},
    {0.666734041908026, -0.324160656243298},
    {0.222016830128966, -0.577307767548825},
    {-0.0818059914960489, -0.851617310611766},
}};

}  // namespace

void Decimator::StepPairs(const std::int32_t* in, double* out, int n) {
    // The state in locals for the whole run, so that it stays in registers.
    std::array<Section, 7> s = state_;
    const auto section = [&s](std::size_t k, double u) {
        const double y = u + 2.0 * s[k].x1 + s[k].x2 + kSections[k].a * s[k].y1 + kSections[k].b * s[k].y2;
        s[k].x2 = s[k].x1;
        s[k].y2 = s[k].y1;
        s[k].x1 = u;
        s[k].y1 = y;
        return y;
    };
    // A wavefront: step t runs section k on sample t - k, so that the seven
    // sections of a step are independent of each other (each takes what the
    // section before it gave in the step before). Every section still sees
    // its samples in order, with the same arithmetic as Step.
    constexpr int kLast = static_cast<int>(kSections.size()) - 1;
    std::array<double, kSections.size()> given{};  // section k's output in the last step
    const int total = 2 * n;
    for (int t = 0; t < total + kLast; ++t) {
        for (int k = kLast; k >= 0; --k) {
            const int sample = t - k;
            if (sample < 0 || sample >= total) continue;
            const auto uk = static_cast<std::size_t>(k);
            const double u = k == 0 ? static_cast<double>(in[sample]) * 0.00004 : given[uk - 1];
            given[uk] = section(uk, u);
            if (k == kLast && (sample & 1) != 0) out[sample / 2] = given[uk];
        }
    }
    state_ = s;
}

double Decimator::Step(double input) {
    double u = input * 0.00004;
    for (std::size_t k = 0; k < kSections.size(); ++k) {
        Section& s = state_[k];
        const double y = u + 2.0 * s.x1 + s.x2 + kSections[k].a * s.y1 + kSections[k].b * s.y2;
        s.x2 = s.x1;
        s.y2 = s.y1;
        s.x1 = u;
        s.y1 = y;
        u = y;
    }
    return u;
}
