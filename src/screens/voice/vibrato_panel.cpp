/*
 * Shows and edits a voice's three vibrato bytes with three sliders built by one function. The row
 * number ties the parts together: it indexes the stored byte, the slider and the screen position
 * alike, so the order rate, depth, phase has to agree in all of them. A pointer offset becomes a
 * value in VibratoValueForOffset, VibratoControl stores it, and DrawReadouts turns the stored
 * bytes back into text.
 */
#include "screens/voice/vibrato_panel.h"

#include <algorithm>
#include <cstdlib>

#include "params/voice_routines.h"
#include "platform/pointer.h"
#include "ui/drawing.h"
#include "screens/voice/rate_text.h"
#include "synth/rounding.h"
#include "ui/graphics.h"
#include "ui/controls.h"
#include "ui/mouse.h"

namespace {

constexpr int kRateRow = 0;
constexpr int kDepthRow = 1;
constexpr int kPhaseRow = 2;

std::uint8_t* Vibrato(const VoiceEditorState& s) { return gParams.VoiceVibrato[s.voice - 1]; }

// The row's value as stored: the phase is a signed byte.
int StoredValue(const VoiceEditorState& s, int row) {
    const std::uint8_t byte = Vibrato(s)[row];
    return row == kPhaseRow ? static_cast<std::int8_t>(byte) : byte;
}

int TrackRow(int row) { return 440 + 14 * row; }

// Adding 128 moves the signed phase into 0..255 first: -64 becomes 64, and 64 / 255 x 64 rounds to
// offset 16.
int ThumbOffset(int row, int value) {
    return RoundToInt((row == kPhaseRow ? value + 128 : value) / 255.0 * 64.0);
}

// The three sliders, 64 pixels from column 52, each taking the 14 rows
// from 435 + 14 x row; the rate has no default.
SliderSpec RowSlider(int row) {
    SliderSpec t;
    t.x0 = 52;
    t.width = 64;
    t.y = TrackRow(row);
    t.top = 435 + 14 * row;
    // The cap acts on the last row alone, where 476 becomes 473.
    t.bottom = std::min(448 + 14 * row, 473);
    t.left = 52;
    t.right = 116;
    if (row == kDepthRow) t.defaultOffset = 0;
    if (row == kPhaseRow) t.defaultOffset = 32;
    if (row == kRateRow) t.offColour = 10;
    t.valueAt = [row](int offset) { return VibratoValueForOffset(row, offset); };
    t.offsetOf = [row](int value) { return ThumbOffset(row, value); };
    return t;
}

const SliderSpec kRowSliders[3] = {RowSlider(kRateRow), RowSlider(kDepthRow), RowSlider(kPhaseRow)};

void DrawReadouts(const VoiceEditorState& s) {
    // One fill wipes the whole readout column, so all three texts have to be drawn again even when
    // one value changed.
    FillBox(118, 433, 150, 472, 0);
    SmallText(52, 420, "(off)", Vibrato(s)[1] == 0 ? 3 : 0);
    SmallText(120, 434, VibratoRateText(Vibrato(s)[0]), 11);
    SmallText(124, 448, VibratoDepthText(Vibrato(s)[1]), 11);
    SmallText(118, 462, VibratoPhaseText(StoredValue(s, kPhaseRow)), 11);
}

}  // namespace

std::string VibratoRateText(int rate) { return RateText(VibratoRateHz(rate)) + "Hz"; }

std::string VibratoDepthText(int depth) {
    std::string text = std::to_string(RoundToInt(depth / 256.0 * 100.0));
    if (depth < 255) text.insert(0, 1, ' ');
    if (depth < 25.5) text.insert(0, 1, ' ');
    return text;
}

// A value of zero or more gets a space where a negative one has its minus, which keeps the number
// four columns wide: 64 is 90 degrees, "  90", and -64 gives " -90".
std::string VibratoPhaseText(int phase) {
    const int q = RoundToInt(phase / 128.0 * 180.0);
    std::string text = std::to_string(q);
    if (std::abs(q) < 100) text.insert(0, 1, ' ');
    if (std::abs(q) < 10) text.insert(0, 1, ' ');
    if (phase >= 0) text.insert(0, 1, ' ');
    return text + "\xF8";
}

// For the phase, offsets 0 and 64 give -128 and 127, the ends of a signed byte; the other rows get
// 0 and 255.
int VibratoValueForOffset(int row, int offset) {
    const double value = offset / 64.0 * 255.0;
    return RoundToInt(row == kPhaseRow ? value - 128 : value);
}

void DrawVibratoPanel(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    DrawFrame(15, 419, 153, 476, 9);
    DrawFrame(153, 420, 153, 472, 9);
    SmallText(23, 408, "Vibratto (Modulation)", 11);
    SmallText(18, 420, "Vib.- ", 11);
    SmallText(18, 434, "Freq.", 3);
    SmallText(18, 448, "Depth", 3);
    SmallText(18, 462, "Phase", 3);
    for (int row = kRateRow; row <= kPhaseRow; ++row) {
        DrawSlider(kRowSliders[row], StoredValue(s, row));
    }
    DrawReadouts(s);
}

void VibratoControl(const VoiceEditorState& s, const PointerState& p) {
    for (int row = kRateRow; row <= kPhaseRow; ++row) {
        int value = StoredValue(s, row);
        // The first slider that reports a change ends the loop, so one pass changes at most one
        // row.
        if (!Slider(kRowSliders[row], p, value)) continue;
        // Keeps the low eight bits, so a phase of -64 is stored as 0xC0 and StoredValue reads it
        // back as -64.
        Vibrato(s)[row] = static_cast<std::uint8_t>(value & 0xFF);
        MouseHiddenScope hidden;
        DrawReadouts(s);
        return;
    }
}
