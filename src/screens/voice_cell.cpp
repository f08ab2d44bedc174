/*
 * Places, sketches and switches the on/off cells of the voices, with all geometry taken from a
 * VoiceCellLayout. Drawing a cell asks VoiceCellSketch for one row offset per column; that sums
 * the lower harmonics exactly and, where the layout says so, stands in cheap noise for the upper
 * ones. Polling passes the pointer to the shared switch grid and writes changes back to the
 * caller's flags.
 */
#include "screens/voice_cell.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "params/settings.h"
#include "screens/voice_wave.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"

namespace {

constexpr VoiceSwitchGridSpec kLargeGrid{27, 250, 74, 45, 64, 30, 609, 325, 415};
constexpr VoiceSwitchGridSpec kSmallGrid{20, 240, 34, 29, 28, 14, 286, 283, 341};

// One value in -1..1 per call, the same sequence for the same seed.
class CellNoise {
public:
    // The engine turns a seed of 0 into 1, so without the added 1 the seeds 0 and 1 would give the
    // same noise.
    explicit CellNoise(int seed) : generator_(static_cast<unsigned>(seed) + 1u) {}
    double Next() {
        // The divisor is one more than the generator's span, so r stays below 1 and the result
        // below 1.
        const double r = static_cast<double>(generator_() - std::minstd_rand::min()) /
                         (static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min()) + 1.0);
        return 2.0 * (r - 0.5);
    }

private:
    std::minstd_rand generator_;
};

}  // namespace

const VoiceCellLayout kLargeVoiceCells{kLargeGrid, 18, -12, -1, -1, 65, 31, 2, 15, 61, 27, 32, 32, 19, 232, 617, 333, 423};
// A noiseFrom of 0 switches the noise off.
const VoiceCellLayout kLargeVoiceCellsExact{kLargeGrid, 18, -12, -1, -1, 65, 31, 2, 15, 61, 27, kMaxHarmonics, 0, 19, 232, 617, 333, 423};
const VoiceCellLayout kSmallVoiceCells{kSmallGrid, 0, -12, 0, 0, 28, 14, 2, 7, 25, 11, 14, 14, 12, 222, 294, 291, 349};

// Voices count from 1 and fill rows of eight: in the large grid voice 10 is column 1 of row 1,
// with its origin at (27 + 74, 250 + 45) = (101, 295).
int CellOriginX(const VoiceCellLayout& l, int voice) { return l.grid.x0 + (voice - 1) % 8 * l.grid.pitchX; }
int CellOriginY(const VoiceCellLayout& l, int voice) { return l.grid.y0 + (voice - 1) / 8 * l.grid.pitchY; }

std::vector<int> VoiceCellSketch(const InstrumentParams& p, const VoiceCellLayout& l, int voice) {
    const int count = SoundingHarmonicCount(p);
    const std::uint8_t* amplitudes = p.Harmonics[voice - 1];
    int total = 0;
    for (int k = 1; k <= count; ++k) total += amplitudes[k - 1];
    // A sum that reaches the total of the amplitudes plots at scaleDivisor / 2 rows from the
    // centre: 27 gives 13.5, which fits the large frame around its centre row 15.
    const double scale = 2.0 * total / l.scaleDivisor;
    const VoiceWaveSource wave = VoiceWave(p, voice);
    const int exact = std::min(count, l.exactHarmonics);
    // One less than the columns, so the last column falls on the same phase as the first and
    // closes the period.
    const int period = l.waveColumns - 1;
    CellNoise noise(voice - 1);
    std::vector<int> rows(static_cast<std::size_t>(l.waveColumns), 0);
    for (int x = 0; x < l.waveColumns; ++x) {
        double value = VoiceWaveSum(wave, exact, x, period);
        // Noise is drawn column by column and only for sounding harmonics, so changing this order
        // or the skipping changes how every noisy cell looks.
        if (l.noiseFrom > 0 && count > l.exactHarmonics)
            for (int k = l.noiseFrom; k <= count; ++k)
                if (amplitudes[k - 1] != 0) value += amplitudes[k - 1] * noise.Next();
        // A silent voice has scale 0; the test avoids dividing 0 by 0.
        rows[static_cast<std::size_t>(x)] = scale == 0 ? 0 : static_cast<int>(std::nearbyint(value / scale));
    }
    return rows;
}

void DrawVoiceCell(const InstrumentParams& p, const VoiceCellLayout& l, int voice, bool on) {
    const int ox = CellOriginX(l, voice);
    const int oy = CellOriginY(l, voice);
    const int saved = GetColor();
    FillBox(ox + l.frameX1 + 1, oy + l.frameY1 + 1, ox + l.frameX2 - 1, oy + l.frameY2 - 1, 0);
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawNumber3(ox + l.numberDx, oy + l.numberDy, voice, on ? 11 : 8);
    DrawFrame(ox + l.frameX1, oy + l.frameY1, ox + l.frameX2, oy + l.frameY2, on ? 9 : 1);
    const int colour = on ? 10 : 8;
    // Line takes the current colour, unlike PutPixel, which is given its own.
    SetColor(colour);
    const std::vector<int> rows = VoiceCellSketch(p, l, voice);
    for (int x = 0; x < l.waveColumns; ++x) {
        const int px = ox + l.waveDx + x;
        const int py = oy + l.waveDy + rows[static_cast<std::size_t>(x)];
        // The first column has no predecessor to join to, so it is a single pixel in both modes.
        if (gSettings.RealDraw == 0 || x == 0) {
            PutPixel(px, py, colour);
        } else {
            Line(px - 1, oy + l.waveDy + rows[static_cast<std::size_t>(x - 1)], px, py);
        }
    }
    SetColor(saved);
}

void DrawVoiceCellBox(const VoiceCellLayout& l, int voiceCount) {
    DrawFrame(l.boxX1, l.boxY1, l.boxX2, voiceCount > 16 ? l.boxBottom32 : l.boxBottom16, 1);
}

int PollVoiceCells(const VoiceCellLayout& l, int voiceCount, const PointerState& pointer, VoiceSwitchGridPress& press,
                   std::uint8_t* flags, const std::function<void(int voice)>& redraw) {
    return VoiceSwitchGrid(
        l.grid, voiceCount, pointer, press, [&](int v) { return flags[v - 1] != 0; },
        [&](int v, bool on) {
            // Stored before redraw runs, so a callback that reads the flags sees the new state.
            flags[v - 1] = on ? 1 : 0;
            MouseHiddenScope hidden;
            redraw(v);
        });
}
