/*
 * Shows and changes the settings of the whole program: counts of harmonics and voices, sampling
 * rate, sound card, quality, test tone, volume and mouse speed. FullRedraw copies the stored
 * settings into list indexes and knob positions and paints them. Each Poll pass tests the
 * controls, and one that reports a change has its value written to the settings or handed to the
 * audio functions at once, so there is nothing to confirm or undo on leaving. The copies are not
 * refreshed between redraws, so a setting changed elsewhere needs a full redraw to show.
 */
#include "screens/setup/setup_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "audio/setup_reactions.h"
#include "audio/sound_driver.h"
#include "audio/test_tone.h"
#include "params/instrument_params.h"
#include "params/settings.h"
#include "ui/choice_list.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/preview_toggle.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kHelpTopic = 7;  // "Setup screen"
constexpr int kLabelColour = 11;
constexpr int kChosenColour = 10;
constexpr int kOtherColour = 2;
constexpr int kBarColour = 4;
constexpr int kToggleBoxColour = 1;
constexpr int kKnobColour = 10;

constexpr std::array<int, 4> kHarmonicCounts = {16, 32, 48, 64};
constexpr int kHarmonicCellsX = 10, kHarmonicCellsY = 50, kHarmonicCellPitch = 17;
constexpr int kVoiceCellsY = 90;

// A text written twice, the second time one row lower.
void TwiceText(int x, int y, const std::string& text, int colour) {
    SmallText(x, y, text, colour);
    SmallText(x, y + 1, text, colour);
}

// One cell of a row of choices: the chosen one on the red bar in colour 10,
// written twice; the others in colour 2 on black.
void DrawCell(int barX1, int barX2, int y, bool chosen, const std::function<void(int colour)>& drawText) {
    // The bar is filled for unchosen cells as well, in black, which removes the red and the
    // doubled text of an earlier choice. The callback learns from the colour whether to write
    // twice.
    FillBox(barX1, y, barX2, y + 9, chosen ? kBarColour : 0);
    drawText(chosen ? kChosenColour : kOtherColour);
}

// A vertical list of the screen: entries at (x, firstY + 10 i), presses at
// left..right, top..bottom choosing (y - top) div 10.
ChoiceListSpec SetupList(std::vector<std::string> texts, int x, int firstY, int left, int right, int bottom) {
    ChoiceListSpec l;
    l.texts = std::move(texts);
    l.textX = x;
    l.textY = firstY;
    l.pitch = 10;
    l.barX1 = left + 1;
    l.barX2 = right - 1;
    l.barY = firstY;
    l.barHeight = 9;
    l.barColour = kBarColour;
    l.textColour = kOtherColour;
    l.chosenColour = kChosenColour;
    l.chosenTwice = true;
    l.backX1 = l.barX1;
    l.backY1 = firstY;
    l.backX2 = l.barX2;
    // The count must come from l.texts, since the parameter has been moved from. Five entries from
    // y 48 end at 48 + 50 - 1 = 97.
    l.backY2 = firstY + 10 * static_cast<int>(l.texts.size()) - 1;
    l.left = left;
    l.right = right;
    l.top = firstY;
    l.bottom = bottom;
    return l;
}

ChoiceListSpec RateList() {
    std::vector<std::string> texts;
    // The rows follow the table, so row i stands for sample rate index i + 1.
    for (const int rate : kSampleRateTable) texts.push_back(std::to_string(rate) + " Hz");
    return SetupList(texts, 151, 50, 145, 208, 148);
}

ChoiceListSpec PortList() {
    std::vector<std::string> texts;
    for (int choice = 1; choice <= 5; ++choice) {
        char text[8];
        // Written in hexadecimal: a base of 0x220 reads "220h". snprintf cuts off a longer text
        // instead of overrunning the buffer.
        std::snprintf(text, sizeof text, "%Xh", SbPortBase(choice));
        texts.push_back(text);
    }
    // The lower limit 96 makes (96 - 48) div 10 = 4, the last of the five rows.
    return SetupList(texts, 340, 48, 334, 367, 96);
}

ChoiceListSpec IrqList() {
    std::vector<std::string> texts;
    for (int choice = 1; choice <= 5; ++choice) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", SbIrqLine(choice));
        texts.push_back(text);
    }
    return SetupList(texts, 390, 48, 384, 417, 96);
}

ChoiceListSpec TestModeList() {
    std::vector<std::string> texts;
    for (int choice = 1; choice <= 4; ++choice) texts.push_back("Ch-" + std::to_string(choice));
    return SetupList(texts, 487, 48, 484, 517, 86);
}

ChoiceListSpec QualityList() { return SetupList({"Medium", "High"}, 86, 85, 85, 126, 105); }

// One of the three blue toggle boxes (x 225 to 313) with its text at
// (230, top + 3); an "On" text is written twice.
struct ToggleBox {
    int top, bottom;
};
constexpr ToggleBox kRealTimeBox = {30, 48};
constexpr ToggleBox kRealDrawBox = {57, 75};
constexpr ToggleBox kOutputBox = {87, 105};

void DrawToggleBox(const ToggleBox& box, const std::string& text, int colour, bool twice) {
    MouseHiddenScope hidden;
    FillBox(225, box.top, 313, box.bottom, kToggleBoxColour);
    if (twice) {
        TwiceText(230, box.top + 3, text, colour);
    } else {
        SmallText(230, box.top + 3, text, colour);
    }
}

bool ToggleBoxPressed(const ToggleBox& box, const PointerState& p) {
    return AnyButton(p) && p.x >= 225 && p.x <= 313 && p.y >= box.top && p.y <= box.bottom;
}

void DrawRealTime() {
    // The flag is stored inverted: 0 means real time is on.
    const bool on = gSettings.RealTimeOff == 0;
    DrawToggleBox(kRealTimeBox, on ? "REALTIME - On" : "REALTIME - Off", on ? 14 : 11, on);
}

void DrawRealDraw() {
    const bool on = gSettings.RealDraw != 0;
    DrawToggleBox(kRealDrawBox, on ? "REALDRAW - On" : "REALDRAW - Off", on ? 14 : 11, on);
}

void DrawOutputFormat() {
    DrawToggleBox(kOutputBox, gSettings.WavOutput != 0 ? "Build .WAV file" : "Build .SMP file", 14, false);
}

// A vertical knob slider ("Vol.", "M.Sns."): a line at column x from y 46
// to 110, the knob a short line at y = 110 - position; presses in x - 4 to
// x + 4, y 48 to 109 set position := 110 - y.
struct KnobSlider {
    int x;
};
constexpr KnobSlider kVolumeSlider = {450};
constexpr KnobSlider kMouseSlider = {550};

void DrawKnob(const KnobSlider& s, int position, int colour) {
    // Both y values are equal, so the frame collapses to a line. Drawing it in colour 0 erases the
    // knob.
    DrawFrame(s.x - 4, 110 - position, s.x + 4, 110 - position, colour);
}

void DrawKnobSlider(const KnobSlider& s, int position) {
    MouseHiddenScope hidden;
    // The track is drawn again each time because erasing the old knob leaves a gap in it.
    DrawFrame(s.x, 46, s.x, 110, 9);
    DrawKnob(s, position, kKnobColour);
}

// One pass: true when a press moved the knob to a new position.
bool KnobSliderPass(const KnobSlider& s, const PointerState& p, int& position) {
    // The limits allow positions 1 (y 109) to 62 (y 48), so the knob cannot be dragged to the very
    // ends of the track.
    if (!AnyButton(p) || p.x < s.x - 4 || p.x > s.x + 4 || p.y < 48 || p.y > 109) return false;
    const int next = 110 - p.y;
    // A button held still reports no change, so callers act only on real movement.
    if (next == position) return false;
    MouseHiddenScope hidden;
    // The old knob must be erased before position is overwritten, or its place is lost.
    DrawKnob(s, position, 0);
    position = next;
    DrawKnobSlider(s, position);
    return true;
}

// A higher knob means a lower sensitivity, two pixels a step: 1 is at 64, 2 at 62, 10 at 46. The
// way back halves, so positions 62 and 61 both give 2. Presses reach 1 to 62, that is 32 down to
// 2, and the maximum keeps a position above the scale from giving less than 1.
int MousePositionOfSensitivity(int sensitivity) { return 64 - 2 * (sensitivity - 1); }
int MouseSensitivityOfPosition(int position) { return std::max(1, (64 - position) / 2 + 1); }

const PreviewToggleSpec kTestToggle = {20, 327, 108, ToggleLabel::Test};

class SetupScreenImpl final : public PolledScreen {
public:
    void FullRedraw() override {
        // Chosen before the controls are drawn, so that the test tone has its waveform by the time
        // the toggle can be pressed.
        SetTestWaveform(SetupTestWaveform());
        BeginScreenRedraw("Setup", 284);
        SetTextStyle(SmallFont, HorizDir, 4);
        DrawLabels();
        DrawHarmonicCells();
        DrawVoiceCells();
        // These settings count from 1 and the lists from 0: 1 is taken off here and added again in
        // Poll. Quality is the exception, stored as 0 or 1 like its row.
        rate_ = gSettings.SampleRateIndex - 1;
        port_ = gSettings.SbPortChoice - 1;
        irq_ = gSettings.SbIrqChoice - 1;
        testMode_ = gSettings.TestChorus - 1;
        quality_ = gSettings.HighQuality != 0 ? 1 : 0;
        DrawChoiceList(rates_, rate_);
        DrawChoiceList(ports_, port_);
        DrawChoiceList(irqs_, irq_);
        DrawChoiceList(testModes_, testMode_);
        DrawChoiceList(qualities_, quality_);
        DrawRealTime();
        DrawRealDraw();
        DrawOutputFormat();
        // Takes the state from the sound itself, so a redraw while the tone plays still shows it
        // as on.
        DrawPreviewToggle(kTestToggle, SoundPlaying());
        volume_ = VolumeSliderPosition();
        mouse_ = MousePositionOfSensitivity(gSettings.MouseSensitivity);
        DrawKnobSlider(kVolumeSlider, volume_);
        DrawKnobSlider(kMouseSlider, mouse_);
        EndScreenRedraw(hot_, titleHot_, 9, 115);
    }

    PassResult Poll(const PassInput& in) override {
        const PointerState& p = in.pointer;
        HarmonicCells(p);
        VoiceCells(p);
        // A list updates the index it is given, so the new row is already in rate_ when the choice
        // is passed on.
        if (ChoiceList(rates_, p, rate_)) ChooseSampleRate(rate_ + 1);
        // A new port or line stops the tone: the toggle shows it.
        if (ChoiceList(ports_, p, port_) && ChooseSbPort(port_ + 1)) DrawPreviewToggleLabel(kTestToggle, false);
        // The choice is made only after a press in the list, and the label goes to off only when
        // ChooseSbIrq returns true.
        if (ChoiceList(irqs_, p, irq_) && ChooseSbIrq(irq_ + 1)) DrawPreviewToggleLabel(kTestToggle, false);
        if (ChoiceList(testModes_, p, testMode_)) ChooseTestChorus(testMode_ + 1);
        if (ChoiceList(qualities_, p, quality_)) gSettings.HighQuality = static_cast<std::uint8_t>(quality_);
        Toggles(p);
        // The label shows what ToggleTestTone returns, not the mere fact of the press.
        if (PreviewToggle(kTestToggle, p, hot_)) DrawPreviewToggleLabel(kTestToggle, ToggleTestTone());
        if (KnobSliderPass(kVolumeSlider, p, volume_)) SetVolumeFromSlider(volume_);
        if (KnobSliderPass(kMouseSlider, p, mouse_)) {
            gSettings.MouseSensitivity = static_cast<std::uint8_t>(MouseSensitivityOfPosition(mouse_));
            // The same ratio goes to both axes. Storing the value alone would leave the pointer at
            // its old speed.
            SetMouseRatio(gSettings.MouseSensitivity, gSettings.MouseSensitivity);
        }
        // The same position as in EndScreenRedraw above; move both together.
        if (ExitButton(p, 9, 115, hot_)) return PassResult::Leave(0);
        return PassResult::Stay();
    }

    int HelpTopic() const override { return kHelpTopic; }
    // Stops the test tone, which would otherwise play on after the screen is gone.
    void OnLeave() override { StopPlayback(); }

private:
    void DrawLabels() {
        SmallText(10, 34, "Max. no. of harmonics", kLabelColour);
        SmallText(10, 74, "No. of vocs.", kLabelColour);
        SmallText(141, 34, "Sampling rate", kLabelColour);
        SmallText(86, 70, "Quality", kLabelColour);
        SmallText(330, 33, "SB Port", kLabelColour);
        SmallText(380, 33, "SB IRQ", kLabelColour);
        SmallText(478, 33, "Tst Mode", kLabelColour);
        SmallText(440, 28, "Vol.", kLabelColour);
        SmallText(540, 28, "M.Sns.", kLabelColour);
    }

    void DrawHarmonicCells() {
        MouseHiddenScope hidden;
        SetTextStyle(SmallFont, HorizDir, 4);
        for (int i = 0; i < 4; ++i) {
            const int x = kHarmonicCellsX + kHarmonicCellPitch * i;
            // A count that is not in the table marks no cell.
            DrawCell(x - 1, x + 15, kHarmonicCellsY, gParams.HarmonicCount == kHarmonicCounts[i], [&](int colour) {
                DrawNumber3(x, kHarmonicCellsY, kHarmonicCounts[i], colour);
                if (colour == kChosenColour) DrawNumber3(x, kHarmonicCellsY + 1, kHarmonicCounts[i], colour);
            });
        }
    }

    void DrawVoiceCells() {
        MouseHiddenScope hidden;
        const bool large = gVoiceCountChoice == 2;
        DrawCell(9, 25, kVoiceCellsY, !large, [](int colour) { VoiceCellText(10, "16", colour); });
        DrawCell(29, 45, kVoiceCellsY, large, [](int colour) { VoiceCellText(30, "32", colour); });
    }

    static void VoiceCellText(int x, const std::string& text, int colour) {
        if (colour == kChosenColour) {
            TwiceText(x, kVoiceCellsY, text, colour);
        } else {
            SmallText(x, kVoiceCellsY, text, colour);
        }
    }

    // "Max. no. of harmonics": the right button also clears every voice's
    // harmonics and phases above the new count (the modulator banks stay).
    void HarmonicCells(const PointerState& p) {
        if (!AnyButton(p) || p.x < 10 || p.x > 74 || p.y < 50 || p.y > 62) return;
        // Cells are 17 pixels apart: x = 50 gives 40 / 17 = 2, a count of 48.
        const int count = kHarmonicCounts[std::min((p.x - 10) / kHarmonicCellPitch, 3)];
        // Pressing the current count ends here, so the right button clears nothing unless the
        // count changes too.
        if (count == gParams.HarmonicCount) return;
        gParams.HarmonicCount = static_cast<std::uint8_t>(count);
        DrawHarmonicCells();
        // At the full count there is nothing above it to clear.
        if (count >= kMaxHarmonics || !RightButton(p)) return;
        // Covers all voices, also those beyond the current voice count. A count of 16 clears from
        // index 16 on, that is harmonic 17 and up. After a left press the upper values stay and
        // return when the count is raised.
        for (int v = 0; v < kMaxVoices; ++v) {
            std::fill(gParams.Harmonics[v] + count, gParams.Harmonics[v] + kMaxHarmonics, 0);
            std::fill(gParams.Phases[v] + count, gParams.Phases[v] + kMaxHarmonics, 0);
        }
    }

    // "No. of vocs.": the right button also resets voices 17 to 32, whichever
    // count it chooses.
    void VoiceCells(const PointerState& p) {
        if (!AnyButton(p) || p.x < 10 || p.x > 50 || p.y < 90 || p.y > 102) return;
        // The boundary lies in the gap between the cells: x 10 to 29 chooses 16 voices, 30 to 50
        // chooses 32.
        const int choice = p.x >= 30 ? 2 : 1;
        if (choice == gVoiceCountChoice) return;
        gVoiceCountChoice = static_cast<std::uint8_t>(choice);
        // Must follow each change of the choice, so that the voice grid and the stored count
        // agree.
        SetVoiceGrid(choice == 2);
        DrawVoiceCells();
        // A left press keeps the data of voices 17 to 32, so they are still there after switching
        // to 16 and back.
        if (!RightButton(p)) return;
        for (int v = 17; v <= kMaxVoices; ++v) ResetVoice(gParams, v);
    }

    void Toggles(const PointerState& p) {
        if (ToggleBoxPressed(kRealTimeBox, p)) {
            // Comparing with 0 turns a stored value other than 0 or 1 into a proper flag. The wait
            // below makes one press flip it once, however long the button is held.
            gSettings.RealTimeOff = gSettings.RealTimeOff == 0 ? 1 : 0;
            DrawRealTime();
            WaitForButtonsUp();
        }
        if (ToggleBoxPressed(kRealDrawBox, p)) {
            gSettings.RealDraw = gSettings.RealDraw == 0 ? 1 : 0;
            DrawRealDraw();
            WaitForButtonsUp();
        }
        if (ToggleBoxPressed(kOutputBox, p)) {
            gSettings.WavOutput = gSettings.WavOutput == 0 ? 1 : 0;
            DrawOutputFormat();
            WaitForButtonsUp();
        }
    }

    HotControl hot_;
    bool titleHot_ = false;
    const ChoiceListSpec rates_ = RateList();
    const ChoiceListSpec ports_ = PortList();
    const ChoiceListSpec irqs_ = IrqList();
    const ChoiceListSpec testModes_ = TestModeList();
    const ChoiceListSpec qualities_ = QualityList();
    int rate_ = 0, port_ = 0, irq_ = 0, testMode_ = 0, quality_ = 0;
    // Knob positions in pixels above y 110, not setting values. They must match what is on the
    // screen, since the old knob is erased at the position held here.
    int volume_ = 0, mouse_ = 0;
};

}  // namespace

void SetupScreen() {
    SetupScreenImpl screen;
    RunScreen(screen);
}
