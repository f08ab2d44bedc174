// The curve editor shared by six screens: a polyline of points in a 600 x 128
// box whose points are moved, inserted and deleted with the mouse, and a loop
// point moved with two step buttons. Everything lives in the stored envelope;
// the widget keeps nothing between calls.
#pragma once

#include <functional>
#include <vector>

#include "params/envelope.h"
#include "platform/pointer.h"

// Where an instance sits on its screen.
struct EnvelopeLayout {
    int top;          // first row of the editing area
    int loopRow;      // row of the loop controls; -1 when the curve has no loop
    int scaleNumber;  // the seconds written at the right end; 0 for none
    int scaleRow;
    const char* title;
    int titleX = 300;  // column of the title, on row top - 15
};

inline constexpr EnvelopeLayout kSmoothingEnvelopeLayout{50, 186, 6, 180, "Envelope"};
inline constexpr EnvelopeLayout kFlangerEnvelopeLayout{250, 216, 5, 390, "Envelope"};
inline constexpr EnvelopeLayout kFilterEnvelopeLayout{190, 326, 5, 320, "Envelope"};
inline constexpr EnvelopeLayout kTransformEnvelopeLayout{190, 326, 5, 320, "Envelope"};
inline constexpr EnvelopeLayout kBandWidthEnvelopeLayout{50, 186, 5, 180, "Envelope"};
inline constexpr EnvelopeLayout kResonanceEnvelopeLayout{60, -1, 0, 0, "Resonance Envelope", 270};

// What the owning screen refreshes when the curve changes.
struct EnvelopeHooks {
    // Called after every change, also at each step of a drag (the filter and
    // transform displays in REALTIME, the resonance bars and readout).
    std::function<void()> changed;
    // Called with the point's index when a point is grabbed for a drag
    // (before the drag's first change), and with 0 after a point is deleted
    // (the filter and transform displays follow the point last grabbed).
    std::function<void(int point)> grabbed = nullptr;
};

// The full drawing of the instance: box, loop row, curve, scale and title.
void DrawEnvelopeEditor(EnvelopeRef envelope, const EnvelopeLayout& layout);

// One pass of the owning screen's loop: at most one edit of the curve by the
// mouse, then the loop-point step buttons. True when the envelope changed.
bool HandleEnvelopeEditor(EnvelopeRef envelope, const EnvelopeLayout& layout, const PointerState& pointer,
                          const EnvelopeHooks& hooks = {});

// The column 0..600 of each point (index 0 is point 1): the times of points
// 2..PointCount stretched to the full width.
std::vector<int> EnvelopeColumns(const EnvelopeRef& envelope);
