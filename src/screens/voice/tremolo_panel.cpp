#include "screens/voice/tremolo_panel.h"

#include <cmath>

#include "params/voice_routines.h"
#include "platform/pointer.h"
#include "screens/voice/editor_drawing.h"
#include "screens/voice/rate_text.h"
#include "synth/rounding.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kRateRow = 344;
constexpr int kDepthRow = 374;

std::uint8_t* Tremolo(const VoiceEditorState& s) { return gParams.VoiceTremolo[s.voice - 1]; }

int ThumbOffset(int value) { return RoundToInt(value / 255.0 * 70.0); }

void DrawThumb(int row, int p, int colour) { FillBox(p + 549, row - 5, p + 551, row + 5, colour); }
void DrawTrack(int row) { DrawFrame(550, row, 620, row, 9); }

void DrawRateText(int rate, int colour) {
    SmallText(585, 323, TremoloRateText(rate), colour);
}

void DrawDepthReadout(int depth) {
    FillBox(600, 355, 624, 365, 0);
    SmallText(598, 355, TremoloDepthText(depth), 11);
}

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
    const double f = TremoloRateHz(Tremolo(s)[0]);
    const double phi = Tremolo(s)[2] != 0 ? kPi : 0.0;
    for (int x = 0; x <= 69; ++x) {
        const int h = RoundToInt((d * std::cos(2 * kPi * f * x / 70.0 + phi) - d + 2) * 8);
        LineInColour(x + 550, 414 + h, x + 550, 414 - h, 2);
        PutPixel(x + 550, 414, 1);
    }
}

bool InTrack(int x, int y, int row) {
    return MouseAnyButton() && x >= 550 && x <= 619 && y >= row - 5 && y <= row + 5;
}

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
    DrawTrack(kRateRow);
    DrawTrack(kDepthRow);
    DrawThumb(kRateRow, ThumbOffset(rate), 10);
    DrawThumb(kDepthRow, ThumbOffset(depth), depth != 0 ? 10 : 2);
    DrawDepthReadout(depth);
    DrawPhaseReadout(Tremolo(s)[2] != 0);
    DrawPreview(s);
}

void TremoloRateControl(const VoiceEditorState& s, int x, int y) {
    if (!InTrack(x, y, kRateRow)) return;
    const int rate = TremoloValueForOffset(x - 550);
    const int old = Tremolo(s)[0];
    if (rate == old) return;
    MouseHiddenScope hidden;
    DrawThumb(kRateRow, ThumbOffset(old), 0);
    DrawTrack(kRateRow);
    FillBox(x - 1, kRateRow - 5, x + 1, kRateRow + 5, 10);
    DrawRateText(old, 0);
    Tremolo(s)[0] = static_cast<std::uint8_t>(rate);
    DrawRateText(rate, 11);
    DrawPreview(s);
}

void TremoloDepthControl(const VoiceEditorState& s, int x, int y) {
    if (!InTrack(x, y, kDepthRow)) return;
    const int p = MouseButton(kRightButton) ? 0 : x - 550;
    const int depth = TremoloValueForOffset(p);
    const int old = Tremolo(s)[1];
    if (depth == old) return;
    MouseHiddenScope hidden;
    DrawThumb(kDepthRow, ThumbOffset(old), 0);
    DrawTrack(kDepthRow);
    DrawThumb(kDepthRow, p, depth != 0 ? 10 : 2);
    Tremolo(s)[1] = static_cast<std::uint8_t>(depth);
    DrawOffWord(depth);
    DrawPreview(s);
    DrawDepthReadout(depth);
}

void TremoloPhaseControl(const VoiceEditorState& s, int x, int y) {
    if (!MouseAnyButton() || x < 550 || x > 620 || y < 384 || y > 424) return;
    std::uint8_t& flag = Tremolo(s)[2];
    flag = MouseButton(kRightButton) ? 0 : (flag != 0 ? 0 : 1);
    {
        MouseHiddenScope hidden;
        // The readout follows the flag too, so it never shows the other phase.
        DrawPhaseReadout(flag != 0);
        DrawPreview(s);
    }
    WaitForButtonsUp();
}
