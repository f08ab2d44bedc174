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
    const auto step = [&s](double input) {
        double u = input * 0.00004;
        for (std::size_t k = 0; k < kSections.size(); ++k) {
            const double y = u + 2.0 * s[k].x1 + s[k].x2 + kSections[k].a * s[k].y1 + kSections[k].b * s[k].y2;
            s[k].x2 = s[k].x1;
            s[k].y2 = s[k].y1;
            s[k].x1 = u;
            s[k].y1 = y;
            u = y;
        }
        return u;
    };
    for (int i = 0; i < n; ++i) {
        step(static_cast<double>(in[2 * i]));
        out[i] = step(static_cast<double>(in[2 * i + 1]));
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
