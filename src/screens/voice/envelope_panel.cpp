/*
 * Shows and edits three 16-bit words of a voice: decay, attack and attack depth. A control copies
 * the words out of the parameters, lets its slider change one, stores them back and then redraws
 * readout and graph, which read the parameters again. The graph mirrors the envelope about its
 * axis row, and a depth of 0 selects both the single attack and the longer time scale.
 */
#include "screens/voice/envelope_panel.h"

#include <cmath>

#include "platform/pointer.h"
#include "ui/drawing.h"
#include "synth/rounding.h"
#include "ui/graphics.h"
#include "ui/controls.h"
#include "ui/mouse.h"

namespace {

constexpr int kAxisRow = 355;

// The three words of the voice (the packed parameter image allows no
// references to them, so they are copied in and stored back).
struct EnvelopeWords {
    std::uint16_t decay;
    std::uint16_t attack;
    // 0 selects the single attack, any other value the double one.
    std::uint16_t attackDepth;
};

EnvelopeWords Words(const VoiceEditorState& s) {
    const int v = s.voice - 1;
    return {gParams.VoiceDecay[v], gParams.VoiceAttack[v], gParams.VoiceAttackDepth[v]};
}

void StoreWords(const VoiceEditorState& s, const EnvelopeWords& w) {
    const int v = s.voice - 1;
    gParams.VoiceDecay[v] = w.decay;
    gParams.VoiceAttack[v] = w.attack;
    gParams.VoiceAttackDepth[v] = w.attackDepth;
}

// One of the three thumb tracks.
struct Track {
    int row;       // track row; the thumb spans row - 5 .. row + 5
    int right;     // last track column
    int offX, offY;  // the "(off)" word
};
constexpr Track kDecayTrack{415, 536, 318, 395};
constexpr Track kAttackTrack{440, 536, 358, 422};
constexpr Track kDepthTrack{465, 411, 386, 445};

// Inverse of EnvelopeWordForOffset: word 32768 puts the thumb at offset 125, and offset 125 gives
// 32768 again.
int ThumbOffset(std::uint16_t word) { return RoundToInt(word / 65536.0 * 250.0); }
int DepthThumbOffset(std::uint16_t word) { return ThumbOffset(word) / 2; }

void DrawOffWord(const Track& t, std::uint16_t word) { SmallText(t.offX, t.offY, "(off)", word == 0 ? 3 : 0); }

void DrawDepthPercent(std::uint16_t attackDepth) {
    // "(off)" and the number share this place, so the old readout is cleared before either is
    // drawn.
    FillBox(386, 447, 416, 456, 0);
    DrawOffWord(kDepthTrack, attackDepth);
    if (attackDepth == 0) return;
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawNumber3(386, 445, AttackDepthPercent(attackDepth), 11);
    SmallText(406, 445, "%", 11);
}

void DrawGraph(const VoiceEditorState& s) {
    const EnvelopeWords w = Words(s);
    FillBox(286, 320, 536, 390, 0);
    DrawFrame(286, kAxisRow, 536, kAxisRow, 8);
    // The colour names the time scale: 10 matches the "7" in the header, 12 the "0.2" in brackets.
    const int colour = w.attackDepth == 0 ? 10 : 12;
    int previous = RoundToInt(EnvelopeGraphValue(0, w.decay, w.attack, w.attackDepth) * 30);
    for (int a = 1; a <= 250; ++a) {
        const int d = RoundToInt(EnvelopeGraphValue(a, w.decay, w.attack, w.attackDepth) * 30);
        LineInColour(a + 285, kAxisRow - previous, a + 286, kAxisRow - d, colour);
        LineInColour(a + 285, kAxisRow + previous, a + 286, kAxisRow + d, colour);
        // Every fourth column is filled between the two outlines.
        if (a % 4 == 1) LineInColour(a + 286, kAxisRow - d, a + 286, kAxisRow + d, 1);
        previous = d;
    }
}

void DrawHeader() {
    SmallText(286, 308, "0 s", 11);
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawNumber3(482, 308, 7, 10);
    SmallText(503, 308, "(   )", 11);
    SmallText(508, 308, "0.", 12);
    DrawNumber3(505, 308, 2, 12);
    SmallText(532, 308, "s", 11);
}

SliderSpec TrackSlider(const Track& t, std::uint16_t (*valueAt)(int), int (*offsetOf)(std::uint16_t)) {
    SliderSpec slider;
    slider.x0 = 286;
    slider.width = t.right - 286;
    slider.y = t.row;
    slider.top = t.row - 5;
    slider.bottom = t.row + 5;
    slider.left = 286;
    // Stops one column short of the track's end: offset 250 would give 65536, which wraps to 0 in
    // a 16-bit word. The depth track does the same at offset 125.
    slider.right = t.right - 1;
    slider.defaultOffset = 0;
    slider.valueAt = [valueAt](int offset) { return static_cast<int>(valueAt(offset)); };
    slider.offsetOf = [offsetOf](int value) { return offsetOf(static_cast<std::uint16_t>(value)); };
    return slider;
}

const SliderSpec kDecaySlider = TrackSlider(kDecayTrack, EnvelopeWordForOffset, ThumbOffset);
const SliderSpec kAttackSlider = TrackSlider(kAttackTrack, EnvelopeWordForOffset, ThumbOffset);
const SliderSpec kDepthSlider = TrackSlider(kDepthTrack, AttackDepthForOffset, DepthThumbOffset);

// One of the three sliders on its word; the readouts and the graph follow a change.
void WordControl(const VoiceEditorState& s, const SliderSpec& slider, const Track& t,
                 std::uint16_t EnvelopeWords::*field, const PointerState& p) {
    EnvelopeWords w = Words(s);
    if (!Slider(slider, p, w.*field)) return;
    // Stored before drawing, because DrawGraph fetches the words from the parameters and would
    // otherwise plot the old envelope.
    StoreWords(s, w);
    MouseHiddenScope hidden;
    // The track is recognised by its address, so a caller must pass kDepthTrack itself and not a
    // copy.
    if (&t == &kDepthTrack) {
        DrawDepthPercent(w.*field);
    } else {
        DrawOffWord(t, w.*field);
    }
    DrawGraph(s);
}

}  // namespace

// Works in columns, 250 of them covering k seconds. The factor k / 7 keeps the decay per second
// the same on both scales, and decay 0 gives a constant 1.
double EnvelopeGraphValue(int a, std::uint16_t decay, std::uint16_t attack, std::uint16_t attackDepth) {
    const double k = attackDepth == 0 ? 7.0 : 0.2;
    const double dc = std::exp(-(a / 250.0) * (std::exp(decay / 11000.0) - 1) * k / 7.0);
    double at = 1;
    if (attackDepth == 0) {
        if (attack != 0) {
            // The rise lasts up to 2 s: attack 32768 gives 0.5 x 250 / 7 x 2, about 36 columns or
            // 1 s.
            const double length = attack / 65536.0 * 250.0 / k * 2;
            if (a <= length) at = a / length;
        }
    } else {
        // Each of the two strokes lasts p columns, up to 0.1 s: attack 32768 gives 62.5. The first
        // falls from 1 by the depth, the second starts again at 1 and falls to 0. With attack 0
        // neither comparison holds, so nothing is divided by p.
        const double p = attack / 65536.0 * 250.0 / k * 0.1;
        if (a < p) {
            at = 1 - (a / p) * attackDepth / 65536.0;
        } else if (a < 2 * p) {
            at = 2 - a / p;
        } else {
            at = 0;
        }
    }
    return at * dc;
}

std::uint16_t EnvelopeWordForOffset(int offset) {
    // The largest offset, 249, gives 65274 and still fits the word.
    return offset == 0 ? 0 : static_cast<std::uint16_t>(RoundToInt(offset / 250.0 * 65536.0));
}

std::uint16_t AttackDepthForOffset(int offset) {
    // Twice the step of the other tracks, as this one is half as long: offset 124 gives 65012.
    return offset == 0 ? 0 : static_cast<std::uint16_t>(RoundToInt(offset / 250.0 * 65536.0 * 2));
}

int AttackDepthPercent(std::uint16_t attackDepth) { return RoundToInt(attackDepth / 65536.0 * 100.0); }

void DrawEnvelopePanel(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    const EnvelopeWords w = Words(s);
    // The frame lies one pixel outside the box DrawGraph clears, so it survives each redraw of the
    // graph.
    DrawFrame(285, 319, 537, 391, 9);
    SmallText(381, 308, "Envelope", 11);
    SmallText(286, 395, "Decay", 11);
    SmallText(286, 422, "Attack/Delay", 11);
    SmallText(286, 445, "Dbl. Attack Depth", 11);
    DrawOffWord(kDecayTrack, w.decay);
    DrawOffWord(kAttackTrack, w.attack);
    DrawHeader();
    DrawGraph(s);
    DrawSlider(kDecaySlider, w.decay);
    DrawSlider(kAttackSlider, w.attack);
    DrawSlider(kDepthSlider, w.attackDepth);
    DrawDepthPercent(w.attackDepth);
}

void DecayControl(const VoiceEditorState& s, const PointerState& p) {
    WordControl(s, kDecaySlider, kDecayTrack, &EnvelopeWords::decay, p);
}

void AttackControl(const VoiceEditorState& s, const PointerState& p) {
    WordControl(s, kAttackSlider, kAttackTrack, &EnvelopeWords::attack, p);
}

void AttackDepthControl(const VoiceEditorState& s, const PointerState& p) {
    WordControl(s, kDepthSlider, kDepthTrack, &EnvelopeWords::attackDepth, p);
}
