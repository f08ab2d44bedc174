#include "help/help_illustrations.h"

#include <array>
#include <cmath>
#include <numbers>

#include "synth/rounding.h"
#include "ui/drawing.h"
#include "ui/graphics.h"

namespace {

constexpr int kWaveHarmonics = 16;
using Table = std::array<int, kWaveHarmonics>;

// The example voice: harmonics 1, 2, 4 and 7.
constexpr Table kAmplitudes = {255, 160, 0, 110, 0, 0, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The same harmonics with three sets of phases (units of pi/128).
constexpr std::array<Table, 3> kPhaseSets = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 64, 0, -64, 0, 0, 96, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 128, 0, 32, 0, 0, -100, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};

constexpr int kFrameColour = 9;
constexpr int kWaveColour = 10;
constexpr int kBarColour = 14;
constexpr int kMarkColour = 11;

// One period of the sum of sines in the box, divided by the sum of the
// amplitudes so that it stays inside.
void DrawWave(int x, int y, int w, int h, const Table& amplitudes, const Table& phases) {
    DrawFrame(x, y, x + w - 1, y + h - 1, kFrameColour);
    double total = 0;
    for (const int a : amplitudes) total += a;
    if (total <= 0) return;
    const int mid = y + h / 2;
    const double half = (h - 4) / 2.0;
    int lastX = 0, lastY = 0;
    for (int c = 0; c <= w - 5; ++c) {
        double v = 0;
        for (int k = 0; k < kWaveHarmonics; ++k) {
            if (amplitudes[k] == 0) continue;
            const double angle = 2 * std::numbers::pi * (k + 1) * c / (w - 5) + std::numbers::pi * phases[k] / 128;
            v += amplitudes[k] * std::sin(angle);
        }
        const int px = x + 2 + c;
        const int py = mid - static_cast<int>(RoundToInt(v / total * half));
        if (c > 0) LineInColour(lastX, lastY, px, py, kWaveColour);
        lastX = px;
        lastY = py;
    }
}

// Bars of 16 values rising from the base line, 8 pixels apart.
void DrawBars(int x, int baseY, const Table& values, int full, int height) {
    LineInColour(x - 2, baseY + 1, x + 8 * kWaveHarmonics, baseY + 1, kFrameColour);
    for (int k = 0; k < kWaveHarmonics; ++k) {
        const int h = values[k] * height / full;
        if (h != 0) FillBox(x + 8 * k, baseY, x + 8 * k + 4, baseY - h, kBarColour);
    }
}

void HarmonicsPicture() {
    DrawBars(208, 230, kAmplitudes, 255, 60);
    SmallText(346, 215, "amplitudes of harmonics 1 to 16", kMarkColour);
    // The four sounding harmonics alone, one box each, in a row from x 204
    // to 552.
    int x = 204;
    for (int k = 0; k < kWaveHarmonics; ++k) {
        if (kAmplitudes[k] == 0) continue;
        Table alone{};
        alone[k] = kAmplitudes[k];
        DrawWave(x, 250, 79, 51, alone, kPhaseSets[0]);
        x += 90;
    }
    for (int i = 0; i < 3; ++i) DrawWave(204 + 96 * i, 355, 71, 45, kAmplitudes, kPhaseSets[i]);
    // The phases of the third wave, around their zero line.
    const Table& phases = kPhaseSets[2];
    LineInColour(206, 430, 208 + 8 * kWaveHarmonics, 430, kFrameColour);
    for (int k = 0; k < kWaveHarmonics; ++k) {
        const int h = phases[k] * 20 / 128;
        if (h != 0) FillBox(208 + 8 * k, 430, 208 + 8 * k + 4, 430 - h, kBarColour);
    }
    SmallText(346, 425, "phases of the third wave", kMarkColour);
}

void MarkAt(int x, int y, const char* text) { SmallText(x, y, text, kMarkColour); }

void StartScreenPicture() {
    DrawWave(204, 130, 100, 60, kAmplitudes, kPhaseSets[1]);
    FillBox(206, 133, 236, 143, 4);
    MarkAt(207, 132, "Filter");
    FillBox(275, 133, 302, 143, 1);
    MarkAt(276, 132, " 50%");
    FillBox(205, 178, 250, 188, 8);
    MarkAt(207, 177, "A  T");
    MarkAt(238, 146, "(1)");
    MarkAt(306, 132, "(2)");
    MarkAt(252, 178, "(3)");
    MarkAt(306, 178, "(4)");
    MarkAt(230, 192, "Voice no.");
    // Two cells of the grid with their numbers.
    for (int i = 0; i < 2; ++i) {
        const int x0 = 360 + 70 * i;
        DrawFrame(x0, 140, x0 + 60, 170, kFrameColour);
        SetTextStyle(DefaultFont, HorizDir, 1);
        TextInColour(x0 + 26, 176, i == 0 ? "1" : "2", kMarkColour);
    }
}

// The editor's layout shrunk into the box: the waveform top left, the
// harmonic and phase panels right of it, the shapes, buttons and the
// modulation panels below.
void VoiceEditorPicture() {
    DrawFrame(201, 90, 317, 180, kFrameColour);
    Table sine{};
    sine[0] = 255;
    DrawWave(204, 93, 49, 32, sine, kPhaseSets[0]);
    DrawFrame(256, 93, 314, 124, kFrameColour);
    for (int k = 0; k < 10; ++k) FillBox(259 + 5 * k, 121, 260 + 5 * k, 121 - (10 - k) * 2, kBarColour);
    DrawFrame(256, 127, 314, 146, kFrameColour);
    for (int k = 0; k < 10; ++k) FillBox(259 + 5 * k, 136, 260 + 5 * k, 136 - (k % 3 - 1) * 4, kBarColour);
    for (int s = 0; s < 4; ++s) DrawFrame(204 + 9 * s, 128, 211 + 9 * s, 135, kFrameColour);
    DrawFrame(256, 150, 314, 177, kFrameColour);
    MarkAt(296, 94, "(1)");
    MarkAt(296, 137, "(2)");
    MarkAt(234, 113, "(3)");
    MarkAt(241, 127, "(4)");
    MarkAt(276, 158, "(5)");
    MarkAt(205, 139, "(6)(7)");
    MarkAt(205, 153, "(8) (9)");
    MarkAt(205, 166, "(T)(F)");
}

}  // namespace

void DrawHelpIllustration(int topic, int value) {
    if (value != 0) return;
    switch (topic) {
        case 1: HarmonicsPicture(); break;
        case 2: StartScreenPicture(); break;
        case 4: VoiceEditorPicture(); break;
        default: break;
    }
}
