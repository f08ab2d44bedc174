/*
 * Lets the user choose voices and options for random phases and frequencies, then applies them to
 * gParams. FullRedraw paints everything; each Poll pass tests the pointer against the controls,
 * changes options_ and repaints only what the change affects. The choices stay in options_, which
 * is new each time the screen opens, and reach the voices only through RandomizeAndLeave. The
 * Randomize button, the Exit button and Enter all end there, so the waveforms in the cells show
 * the voices as they were before.
 */
#include "screens/setup/randomize_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "params/settings.h"
#include "screens/voice_wave.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"
#include "ui/voice_switch_grid.h"

namespace {

constexpr int kBoxColour = 1;
constexpr int kDimColour = 0;
constexpr int kOrderX = 396;  // the frequency order's first entry; each takes 30 pixels

// One option's box: a blue box and the text on it; a press of any button
// inside the area toggles the option.
struct OptionBox {
    int textX, textY;
    int boxX1, boxY1, boxX2, boxY2;
    int areaX1, areaY1, areaX2, areaY2;

    bool Pressed(const PointerState& p) const {
        return AnyButton(p) && p.x >= areaX1 && p.x <= areaX2 && p.y >= areaY1 && p.y <= areaY2;
    }
    void Draw(const std::string& text, int colour) const {
        MouseHiddenScope hidden;
        FillBox(boxX1, boxY1, boxX2, boxY2, kBoxColour);
        SmallText(textX, textY, text, colour);
    }
};

// Each entry gives the text position, the drawn box and the press area. The area reaches 7 pixels
// below the box, so a press just under it still counts.
constexpr OptionBox kPhasesBox = {20, 40, 14, 33, 120, 52, 15, 33, 119, 59};
constexpr OptionBox kTransformBox = {140, 40, 134, 33, 373, 52, 135, 33, 369, 59};
constexpr OptionBox kSineBox = {20, 70, 14, 63, 212, 82, 15, 63, 211, 89};
constexpr OptionBox kOtherBox = {220, 70, 216, 63, 373, 82, 217, 63, 372, 89};
constexpr OptionBox kFrequenciesBox = {400, 40, 394, 33, 500, 52, 395, 34, 499, 59};

constexpr const char* kOrderTexts[] = {"None ", "Asc. ", "Desc."};

// The voice cells: column k, row r is voice 8r + k + 1 at x 20 + 46k, y 110 + 35r.
constexpr VoiceSwitchGridSpec kGrid = {20, 110, 46, 35, 36, 20, 56 + 46 * 7, 130 + 35, 130 + 35 * 3};

SliderSpec BandSizeSlider() {
    SliderSpec s;
    s.x0 = 505;
    s.width = 128;
    s.y = 50;
    s.top = 43;
    s.bottom = 57;
    s.left = 505;
    s.right = 630;
    // Two units per pixel: offset 40 gives 80, and 80 goes back to 40. The right press limit is
    // offset 125, which gives the top value 250; the cap holds larger offsets there.
    s.valueAt = [](int offset) { return std::min(2 * offset, 250); };
    s.offsetOf = [](int value) { return value / 2; };
    return s;
}

PushButtonSpec RandomizeButton() {
    PushButtonSpec b;
    b.id = 1;
    b.text = "Randomize";
    b.textX = 62;
    b.textY = 457;
    b.x1 = 60;
    b.y1 = 457;
    b.x2 = 115;
    b.y2 = 470;
    return b;
}

// Voices count from 1 and run eight to a row. Voice 10 has index 9: column 1, row 1, so its corner
// is x 66, y 145.
int CellX(int v) { return kGrid.x0 + kGrid.pitchX * ((v - 1) % 8); }
int CellY(int v) { return kGrid.y0 + kGrid.pitchY * ((v - 1) / 8); }

// One period of the voice's waveform across the cell, scaled to its height
// as the start screen's thumbnails are.
void DrawCellWave(int v, int colour) {
    const int x0 = CellX(v), y0 = CellY(v);
    const int h = kGrid.cellHeight;
    // Leaves a margin inside the frame: 32 columns drawn from x0 + 2 to x0 + 34 in a cell 36 wide.
    const int columns = kGrid.cellWidth - 4;
    const int count = SoundingHarmonicCount(gParams);
    int sum = 0;
    for (int k = 0; k < count; ++k) sum += gParams.Harmonics[v - 1][k];
    // At a cell height of 20 the full amplitude total comes to 8.5 pixels either side of the
    // middle. A silent voice has scale 0 and gets a flat line.
    const double scale = 2.0 * sum / (h - 3);
    const VoiceWaveSource wave = VoiceWave(gParams, v);
    SetColor(colour);
    int lastX = 0, lastY = 0;
    for (int x = 0; x <= columns; ++x) {
        const double value = scale == 0 ? 0 : VoiceWaveSum(wave, count, x, columns) / scale;
        const int px = x0 + 2 + x;
        const int py = y0 + h / 2 + static_cast<int>(std::nearbyint(value));
        if (gSettings.RealDraw == 0) {
            PutPixel(px, py, colour);
        } else if (x > 0) {
            Line(lastX, lastY, px, py);
        }
        lastX = px;
        lastY = py;
    }
}

class RandomizeScreenImpl final : public PolledScreen {
public:
    void FullRedraw() override {
        BeginScreenRedraw("Randomize", 280);
        SetTextStyle(SmallFont, HorizDir, 4);
        SmallText(20, 200, "This feature will be documented in next versions.", 11);
        DrawPhaseOptions();
        DrawFrequencies();
        DrawOrder();
        SmallText(540, 28, "Band Size", 11);
        SmallText(505, 58, "Low", 11);
        SmallText(610, 58, "High", 11);
        DrawSlider(band_, options_.bandSize);
        DrawGrid();
        DrawPushButton(randomize_);
        // The position 20, 460 is given again to ExitButton in Poll; change both together.
        EndScreenRedraw(hot_, titleHot_, 20, 460);
    }

    PassResult Poll(const PassInput& in) override {
        const PointerState& p = in.pointer;
        // Set on every pass, so that text rewritten after a press does not depend on the font some
        // other drawing left behind.
        SetTextStyle(SmallFont, HorizDir, 4);
        for (const OptionBox* box : {&kPhasesBox, &kTransformBox, &kSineBox, &kOtherBox, &kFrequenciesBox}) {
            if (!box->Pressed(p)) continue;
            bool& option = OptionOf(*box);
            option = !option;
            // The other three boxes are redrawn together, because switching Phases changes the
            // colours of its dependants too.
            if (box == &kFrequenciesBox) {
                DrawFrequencies();
            } else {
                DrawPhaseOptions();
            }
            // Without this wait a held button would flip the option again on every pass.
            WaitForButtonsUp();
        }
        OrderPress(p);
        Slider(band_, p, options_.bandSize);
        // The grid works with voice numbers from 1 and the selection with indexes from 0, so both
        // callbacks subtract 1. gridPress_ is a member because the state of a press must last from
        // one pass to the next.
        VoiceSwitchGrid(
            kGrid, VoiceLimit(gParams), p, gridPress_, [this](int v) { return options_.selected[v - 1]; },
            [this](int v, bool on) {
                options_.selected[v - 1] = on;
                DrawCell(v);
            });
        if (PushButton(randomize_, p, hot_) || ExitButton(p, 20, 460, hot_)) return RandomizeAndLeave();
        return PassResult::Stay();
    }

    // No topic of its own: "The Start screen (2)", where its button is explained.
    int HelpTopic() const override { return 3; }
    PassResult OnEnter() override { return RandomizeAndLeave(); }

private:
    PassResult RandomizeAndLeave() {
        // The source is shared and keeps its place in the sequence, so a later visit goes on from
        // there instead of repeating the same numbers.
        RandomizeVoices(gParams, options_, RandomizeRandomSource());
        return PassResult::Leave(0);
    }

    // Boxes are told apart by address, so this works only with the named constants. A copy of a
    // box, or a new one without its own line here, would toggle the frequencies option.
    bool& OptionOf(const OptionBox& box) {
        if (&box == &kPhasesBox) return options_.phases;
        if (&box == &kTransformBox) return options_.transformPhases;
        if (&box == &kSineBox) return options_.sineIndividual;
        if (&box == &kOtherBox) return options_.otherIndividual;
        return options_.frequencies;
    }

    void DrawPhaseOptions() {
        const bool on = options_.phases;
        kPhasesBox.Draw(on ? "Phases - On" : "Phases - Off", on ? 14 : 2);
        // The transform option keeps its value while Phases is off and is only shown as off;
        // switching Phases on again brings it back. The Sine and Other boxes keep their texts and
        // are merely dimmed.
        const bool transform = on && options_.transformPhases;
        kTransformBox.Draw(transform ? "Transform voices Phases - On" : "Transform voices Phases - Off",
                           transform ? 11 : kDimColour);
        const int shapeColour = on ? 11 : kDimColour;
        kSineBox.Draw(options_.sineIndividual ? "Sine - Individual Phases" : "Sine - Group Phases", shapeColour);
        kOtherBox.Draw(options_.otherIndividual ? "Other - Ind. Phases" : "Other - Grp. Phases", shapeColour);
    }

    void DrawFrequencies() {
        const bool on = options_.frequencies;
        kFrequenciesBox.Draw(on ? "Freqs. - On" : "Freqs. - Off", on ? 14 : 2);
    }

    void DrawOrder() {
        MouseHiddenScope hidden;
        for (int i = 0; i < 3; ++i) {
            // The integer value of the order is the index into kOrderTexts, so the enum and the
            // texts must stay in the same sequence.
            const bool chosen = static_cast<int>(options_.order) == i;
            const int x = kOrderX + 30 * i;
            FillBox(x + 1, 70, x + 28, 81, chosen ? kBoxColour : 0);
            SmallText(400 + 30 * i, 70, kOrderTexts[i], chosen ? 11 : 3);
        }
    }

    void OrderPress(const PointerState& p) {
        if (!AnyButton(p) || p.x < kOrderX || p.x > 486 || p.y < 70 || p.y > 82) return;
        // Entries are 30 pixels wide: x = 470 gives 74 / 30 = 2, the third. The last column, 486,
        // would give 3, which the minimum brings back to 2.
        const auto order = static_cast<FrequencyOrder>(std::min((p.x - kOrderX) / 30, 2));
        // Also keeps a held button from redrawing the row on every pass, so no wait for its
        // release is needed.
        if (order == options_.order) return;
        options_.order = order;
        DrawOrder();
    }

    void DrawGrid() {
        const int count = VoiceLimit(gParams);
        // The frame ends 8 pixels below the last row of cells: two rows end at y 165, four at 235.
        DrawFrame(12, 92, 386, count == 32 ? 243 : 173, 1);
        for (int v = 1; v <= count; ++v) DrawCell(v);
    }

    // A selected cell: frame in colour 9, waveform in 10; an unselected one
    // in 1 and 8. (The text under the second row of 32 voices lies in the
    // gap between the rows, so the cells carry no numbers.)
    void DrawCell(int v) {
        MouseHiddenScope hidden;
        const bool on = options_.selected[v - 1];
        const int x0 = CellX(v), y0 = CellY(v);
        // Clearing first removes the old curve, which would otherwise show through when the cell
        // is redrawn in another colour.
        FillBox(x0, y0, x0 + kGrid.cellWidth, y0 + kGrid.cellHeight, 0);
        DrawFrame(x0, y0, x0 + kGrid.cellWidth, y0 + kGrid.cellHeight, on ? 9 : 1);
        const int saved = GetColor();
        DrawCellWave(v, on ? 10 : 8);
        SetColor(saved);
    }

    RandomizeOptions options_;
    const SliderSpec band_ = BandSizeSlider();
    const PushButtonSpec randomize_ = RandomizeButton();
    VoiceSwitchGridPress gridPress_;
    HotControl hot_;
    bool titleHot_ = false;
};

}  // namespace

RandomSource& RandomizeRandomSource() {
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid. The cast keeps the low 32 bits of the clock count.
    static RandomSource source(static_cast<std::uint32_t>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return source;
}

void RandomizeScreen() {
    RandomizeScreenImpl screen;
    RunScreen(screen);
}
