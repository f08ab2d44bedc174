/*
 * Shows and edits the bytes that hold one voice's tremolo: rate, depth and a phase flag.
 * DrawTremoloPanel paints the frame, sliders, readouts and preview from those bytes, while a
 * control function takes the pointer state, changes its one byte and repaints only what depends on
 * it. No copy of the values is kept here, so each repaint reads gParams again and a control has to
 * store its byte before it draws.
 */
#include "screens/voice/tremolo_panel.h"

#include <cmath>

#include "params/voice_routines.h"
#include "platform/pointer.h"
#include "ui/drawing.h"
#include "screens/voice/rate_text.h"
#include "synth/rounding.h"
#include "ui/graphics.h"
#include "ui/controls.h"
#include "ui/mouse.h"

namespace {

constexpr int kRateRow = 344;
constexpr int kDepthRow = 374;

std::uint8_t* Tremolo(const VoiceEditorState& s) { return gParams.VoiceTremolo[s.voice - 1]; }

int ThumbOffset(int value) { return RoundToInt(value / 255.0 * 70.0); }

void DrawRateText(int rate, int colour) {
    SmallText(585, 323, TremoloRateText(rate), colour);
}

void DrawDepthReadout(int depth) {
    FillBox(600, 355, 624, 365, 0);
    SmallText(598, 355, TremoloDepthText(depth), 11);
}

// Erases by drawing the other phase's text in colour 0, the background, before drawing the current
// one; there is no fill box.
void DrawPhaseReadout(bool half) {
    SmallText(587, 382, half ? "  0\xF8" : "180\xF8", 0);
    SmallText(587, 382, half ? "180\xF8" : "  0\xF8", 11);
}

void DrawOffWord(int depth) { SmallText(605, 307, "(off)", depth == 0 ? 3 : 0); }

void DrawPreview(const VoiceEditorState& s) {
    FillBox(550, 396, 620, 431, 0);
    const int depth = Tremolo(s)[1];
    if (depth == 0) {
        SmallText(570, 407, "None", 2);
        return;
    }
    const double d = depth / 255.0;
    // Column x stands for x / 70 of a second, so a rate of 2 Hz shows two full cycles across the
    // box.
    const double f = TremoloRateHz(Tremolo(s)[0]);
    const double phi = Tremolo(s)[2] != 0 ? kPi : 0.0;
    for (int x = 0; x <= 69; ++x) {
        // Half the bar's height: 16 at the cosine's peak and 16 - 16 x d at its trough. At full
        // depth the trough reaches 0, and the bars span rows 398 to 430, inside the box cleared
        // above.
        const int h = RoundToInt((d * std::cos(2 * kPi * f * x / 70.0 + phi) - d + 2) * 8);
        LineInColour(x + 550, 414 + h, x + 550, 414 - h, 2);
        PutPixel(x + 550, 414, 1);
    }
}

// The rate and depth tracks: 70 pixels from column 550; the rate has no
// default, so the right button drags it like the left.
SliderSpec TrackSlider(int row, bool withDefault) {
    SliderSpec t;
    t.x0 = 550;
    t.width = 70;
    t.y = row;
    t.top = row - 5;
    t.bottom = row + 5;
    t.left = 550;
    t.right = 619;
    if (withDefault) t.defaultOffset = 0;
    t.offColour = withDefault ? 2 : 10;
    t.valueAt = TremoloValueForOffset;
    t.offsetOf = ThumbOffset;
    return t;
}

const SliderSpec kRateSlider = TrackSlider(kRateRow, false);
const SliderSpec kDepthSlider = TrackSlider(kDepthRow, true);

}  // namespace

std::string TremoloRateText(int rate) { return RateText(TremoloRateHz(rate)) + " Hz"; }

std::string TremoloDepthText(int depth) {
    const int p = RoundToInt(depth / 255.0 * 100.0);
    if (p == 0) return "  0";
    std::string text = std::to_string(p);
    if (p < 100) text.insert(0, 1, ' ');
    if (p < 10) text.insert(0, 1, ' ');
    return text + "%";
}

// The largest offset has to stay 69: it gives 252 (252.3 rounded), and ThumbOffset takes 252 back
// to 69. Offset 70 would give 256, which does not fit the byte.
int TremoloValueForOffset(int offset) { return RoundToInt(offset / 70.0 * 256.0); }

void DrawTremoloPanel(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    const int rate = Tremolo(s)[0];
    const int depth = Tremolo(s)[1];
    DrawFrame(545, 319, 625, 444, 9);
    SmallText(562, 307, "Termolo", 11);
    DrawOffWord(depth);
    SmallText(550, 323, "Freq.=", 3);
    SmallText(550, 355, "Depth", 3);
    SmallText(550, 382, "Phase=", 3);
    SmallText(550, 431, "0s", 11);
    SmallText(610, 431, "1s", 11);
    DrawRateText(rate, 11);
    DrawSlider(kRateSlider, rate);
    DrawSlider(kDepthSlider, depth);
    DrawDepthReadout(depth);
    DrawPhaseReadout(Tremolo(s)[2] != 0);
    DrawPreview(s);
}

void TremoloRateControl(const VoiceEditorState& s, const PointerState& p) {
    const SliderChange change = Slider(kRateSlider, p, Tremolo(s)[0]);
    if (!change) return;
    MouseHiddenScope hidden;
    // The old text is wiped by drawing it again in colour 0, so this needs the rate that is still
    // on the screen, not the new one.
    DrawRateText(change.previous, 0);
    DrawRateText(Tremolo(s)[0], 11);
    DrawPreview(s);
}

void TremoloDepthControl(const VoiceEditorState& s, const PointerState& p) {
    if (!Slider(kDepthSlider, p, Tremolo(s)[1])) return;
    MouseHiddenScope hidden;
    const int depth = Tremolo(s)[1];
    DrawOffWord(depth);
    DrawPreview(s);
    DrawDepthReadout(depth);
}

void TremoloPhaseControl(const VoiceEditorState& s, const PointerState& p) {
    const int x = p.x;
    const int y = p.y;
    if (!AnyButton(p) || x < 550 || x > 620 || y < 384 || y > 424) return;
    std::uint8_t& flag = Tremolo(s)[2];
    // The right button sets 0 whatever the flag was; otherwise the flag toggles between 0 and 1.
    flag = RightButton(p) ? 0 : (flag != 0 ? 0 : 1);
    {
        MouseHiddenScope hidden;
        // The readout follows the flag too, so it never shows the other phase.
        DrawPhaseReadout(flag != 0);
        DrawPreview(s);
    }
    // Without this wait a held button would flip the flag again on the next pass.
    WaitForButtonsUp();
}
