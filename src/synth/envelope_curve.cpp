/*
 * Scales a time to the curve's own axis, then interpolates linearly between the two points around
 * it.
 */
#include "synth/envelope_curve.h"

double CurveTotal(const EnvelopeRef& env) {
    const int n = env.Points();
    double total = 0.0;
    for (int i = 2; i <= n; ++i) total += env.Time(i);
    return total;
}

double CurveLevelAt(const EnvelopeRef& env, double x) {
    const int n = env.Points();
    double pos[64] = {};
    for (int i = 2; i <= n; ++i) pos[i] = pos[i - 1] + env.Time(i);
    const double total = n >= 1 ? pos[n] : 0.0;
    if (total <= 0.0) return env.Level(1);
    int i = 1;
    // Searching down with a strict comparison finds the last point before x, so steps of zero
    // length are passed over: with positions 0, 10, 10 and x = 10, point 1 is chosen and the
    // result is the level of point 2.
    for (int c = n; c >= 1; --c) {
        if (pos[c] < x) {
            i = c;
            break;
        }
    }
    const double step = env.Time(i + 1);
    if (step <= 0.0) return env.Level(i);  // only reached for x <= 0
    const double d = x - pos[i];
    return env.Level(i + 1) * d / step + env.Level(i) * (1.0 - d / step);
}

double EvaluateEnvelope(const EnvelopeRef& env, double span, double t) {
    const double total = CurveTotal(env);
    const double x = t / span * total;
    const int n = env.Points();
    if (x > total) return env.Level(n);
    if (x == 0.0) return env.Level(1);
    return CurveLevelAt(env, x);
}
