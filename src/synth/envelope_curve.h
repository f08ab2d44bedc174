// Reading a stored point curve as a one-shot function of time.
#pragma once

#include "params/envelope.h"

// Level 0..255 of the curve at time t seconds, the curve spanning `span`
// seconds; the curve plays once and holds its last level. The loop point has
// no effect.
double EvaluateEnvelope(const EnvelopeRef& env, double span, double t);

// Piecewise-linear position inside a curve: the level at position x of the
// curve's time axis (0..total of the steps of points 2..N). Curves whose steps
// sum to 0, or that have fewer than two points, give their first level.
double CurveLevelAt(const EnvelopeRef& env, double x);

// The sum of the Time steps of points 2..N.
double CurveTotal(const EnvelopeRef& env);
