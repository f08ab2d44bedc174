/*
 * Shows a detune slider and a volume slider for each voice, with the resulting frequency beside
 * the detune, and edits the global parameter set directly. A full redraw picks the row geometry
 * from the voice limit, and the drawing and the mouse hit tests both use that geometry. Each
 * polling pass handles slider presses first, then the Exit button, then keys. Slider changes
 * repaint only the affected row, while changes of note or scale mode rewrite the readouts of all
 * rows, since these depend on both.
 */
#include "screens/setup/voices_params_screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "params/note.h"
#include "params/settings.h"
#include "params/voice_routines.h"
#include "platform/clock.h"
#include "platform/key_codes.h"
#include "screens/note_readouts.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kLabelColour = 11;
constexpr int kEmptyColour = 3;
constexpr int kTrackColour = 9;
constexpr int kFrequencyLeft = 40;   // the frequency slider, 280 pixels
constexpr int kFrequencyWidth = 280;
constexpr int kVolumeLeft = 480;     // the volume slider, 140 pixels
constexpr int kVolumeWidth = 140;
constexpr int kReadoutX = 325;
constexpr int kHighestNote = 72;
constexpr int kInsertNote = 39;  // C-4

// The rows of the two tables: 23 pixels with 16 voices, the knob reaching 7
// pixels either side of the line; 11 pixels with 32, reaching 3.
struct Rows {
    int count;
    int height;
    int reach;
    // Centre line of a row counted from 0. The last line falls at 65 + 23 x 15 = 410 with 16
    // voices and at 65 + 11 x 31 = 406 with 32, so both tables end at nearly the same height.
    int Line(int row) const { return 65 + height * row; }
    int Bottom() const { return Line(count - 1); }
};

Rows RowsFor(int voiceCount) { return voiceCount == 32 ? Rows{32, 11, 3} : Rows{16, 23, 7}; }

int Round(double x) { return static_cast<int>(std::nearbyint(x)); }

// Maps the 16-bit detune range onto the track: -32768 gives 0, 0 gives the centre 140 and 32767
// rounds to 280.
int FrequencyKnobOffset(int detune) { return Round(detune / 65536.0 * kFrequencyWidth) + 140; }
// One pixel is worth about 234 detune units. The press test excludes offset 280, so the largest
// value is Round(139 / 280.0 * 65536) = 32534; offset 280 would give 32768, which does not fit in
// the 16-bit field.
int DetuneAt(int offset) { return Round((offset - 140) / 280.0 * 65536); }
int VolumeKnobOffset(int volume) { return Round((volume + 128) / 256.0 * kVolumeWidth); }
// Offset 0 gives -128, 70 gives 0 and 139 gives 126. Offset 140 would give 128, too large for the
// signed byte, and VolumePress keeps it out.
int VolumeAt(int offset) { return Round((offset - 70) * 256 / 140.0); }

int VoiceColour(int v) { return VoiceHasHarmonics(gParams, v) ? 11 : kEmptyColour; }
int KnobColour(int v) { return VoiceHasHarmonics(gParams, v) ? 10 : 2; }

void DrawKnob(int x, int y, int reach, int colour) { DrawFrame(x - 1, y - reach, x + 1, y + reach, colour); }

// Written twice, the second time one pixel to the right, for a bolder number.
void DrawVoiceNumber(int x, int y, int v, int colour) {
    DrawNumber3(x, y, v, colour);
    DrawNumber3(x + 1, y, v, colour);
}

class VoicesParamsScreenImpl final : public PolledScreen {
public:
    void FullRedraw() override {
        // Taken afresh on each full redraw, because everything below, and the hit tests
        // afterwards, depends on the current voice limit.
        rows_ = RowsFor(VoiceLimit(gParams));
        BeginScreenRedraw("Voices params.", 250);
        SetTextStyle(SmallFont, HorizDir, 4);
        DrawTables();
        for (int v = 1; v <= rows_.count; ++v) {
            DrawFrequencyRow(v);
            DrawVolumeRow(v);
        }
        DrawHeader();
        DrawScaleLabel();
        EndScreenRedraw(hot_, titleHot_, 15, 460);
    }

    PassResult Poll(const PassInput& in) override {
        if (AnyButton(in.pointer)) {
            // A frequency press rewrites its readout, which needs the small font at this size.
            SetTextStyle(SmallFont, HorizDir, 4);
            FrequencyPress(in.pointer);
            VolumePress(in.pointer);
        }
        // Leaving takes precedence: a key that arrives in the same pass is dropped.
        if (ExitButton(in.pointer, 15, 460, hot_)) return PassResult::Leave(0);
        if (!in.key.None()) OnKey(in.key);
        return PassResult::Stay();
    }

    // No topic of its own: "The Start screen (2)", where its button is explained.
    int HelpTopic() const override { return 3; }

private:
    void DrawTables() {
        const int bottom = rows_.Bottom();
        DrawFrame(10, 35, 450, bottom + 30, 9);
        DrawFrame(455, 35, 630, bottom + 30, 9);
        SmallText(20, 42, "No.", kLabelColour);
        SmallText(165, 42, "Freq.", kLabelColour);
        SmallText(463, 42, "No.", kLabelColour);
        SmallText(540, 42, "Vol.", kLabelColour);
        SmallText(40, bottom + 10, "-", 10);
        SmallText(316, bottom + 10, "+", 10);
        SmallText(470, bottom + 8, "-100%", 10);
        SmallText(546, bottom + 8, "0%", 10);
        SmallText(602, bottom + 8, "100%", 10);
        SetTextStyle(SmallFont, HorizDir, 1);
        // The centre marks go between the lines, hence one fewer than the rows. They need text
        // size 1, so the size is put back to 4 afterwards for the row texts.
        for (int row = 0; row + 1 < rows_.count; ++row) {
            const int y = rows_.Line(row) + rows_.height / 2 - 1;
            TextInColour(180, y, "|", kTrackColour);
            TextInColour(550, y, "|", kTrackColour);
        }
        SetTextStyle(SmallFont, HorizDir, 4);
    }

    void DrawFrequencyRow(int v) {
        const int y = rows_.Line(v - 1);
        DrawVoiceNumber(15, y - 5, v, VoiceColour(v));
        DrawFrame(kFrequencyLeft, y, kFrequencyLeft + kFrequencyWidth, y, kTrackColour);
        DrawKnob(kFrequencyLeft + FrequencyKnobOffset(gParams.VoiceDetune[v - 1]), y, rows_.reach, KnobColour(v));
        DrawReadout(v);
    }

    void DrawReadout(int v) {
        const int y = rows_.Line(v - 1);
        // Readouts vary in length, so the old one is blanked first; otherwise the tail of a longer
        // text would remain.
        FillBox(kReadoutX - 2, y - 5, 448, y + 5, 0);
        SmallText(kReadoutX, y - 5, VoiceFrequencyReadout(gParams, gParams.VoiceDetune[v - 1], gNoteFrequency),
                  VoiceColour(v));
    }

    void DrawVolumeRow(int v) {
        const int y = rows_.Line(v - 1);
        DrawVoiceNumber(458, y - 5, v, VoiceColour(v));
        DrawFrame(kVolumeLeft, y, kVolumeLeft + kVolumeWidth, y, kTrackColour);
        DrawKnob(kVolumeLeft + VolumeKnobOffset(gParams.VoiceVolume[v - 1]), y, rows_.reach, KnobColour(v));
    }

    // The note's frequency and name and the harmonic limit, under the table.
    void DrawHeader() {
        const int y = rows_.Bottom() + 10;
        // The cleared strip stays between the minus sign at 40 and the plus sign at 316, which are
        // drawn only by DrawTables.
        FillBox(55, y, 312, y + 10, 0);
        char hz[32];
        std::snprintf(hz, sizeof hz, "%.2f Hz", gNoteFrequency);
        SmallText(60, y, hz, kLabelColour);
        SmallText(130, y, NoteText(gParams.Note, gSettings.UseFlats != 0), kLabelColour);
        SmallText(220, y, CutOffText(NyquistHarmonic(gSettings.SampleRate, gNoteFrequency)), kEmptyColour);
    }

    void DrawScaleLabel() {
        const int bottom = rows_.Bottom();
        FillBox(335, bottom + 11, 440, bottom + 22, 4);
        if (gParams.FreqScaleMode != 0) {
            SmallText(337, bottom + 10, "Proportional scale", 15);
        } else {
            SmallText(353, bottom + 10, "Linear scale", 15);
        }
    }

    void FrequencyPress(const PointerState& p) {
        if (p.x < kFrequencyLeft || p.x >= kFrequencyLeft + kFrequencyWidth) return;
        if (p.y < rows_.Line(0) - rows_.reach || p.y > rows_.Bottom() + rows_.reach) return;
        // The bands here adjoin without gaps, unlike those of the volume slider. With 16 voices
        // this is (y - 55) / 23, so y 77 still belongs to row 0 and y 78 to row 1, whose line is
        // at 88.
        const int row = (p.y + rows_.reach - 62) / rows_.height;
        if (row < 0 || row >= rows_.count) return;
        const int detune = RightButton(p) ? 0 : DetuneAt(p.x - kFrequencyLeft);
        const int before = gParams.VoiceDetune[row];
        // While a button is held still the value stays the same, and returning here avoids
        // redrawing the row on each pass.
        if (detune == before) return;
        MouseHiddenScope hidden;
        const int y = rows_.Line(row);
        // The old knob is painted out at its old place, which also cuts the track; so the track is
        // redrawn next and the new knob goes on top.
        DrawKnob(kFrequencyLeft + FrequencyKnobOffset(before), y, rows_.reach, 0);
        // Must be stored before DrawReadout, which reads the detune back from the parameters.
        gParams.VoiceDetune[row] = static_cast<std::int16_t>(detune);
        DrawFrame(kFrequencyLeft, y, kFrequencyLeft + kFrequencyWidth, y, kTrackColour);
        DrawKnob(kFrequencyLeft + FrequencyKnobOffset(detune), y, rows_.reach, KnobColour(row + 1));
        DrawReadout(row + 1);
    }

    // A press further from the row's line than the knob reaches is ignored.
    void VolumePress(const PointerState& p) {
        if (p.x < kVolumeLeft || p.x >= kVolumeLeft + kVolumeWidth) return;
        const int along = p.y + rows_.reach - 65;
        if (along < 0) return;
        const int row = along / rows_.height;
        // With 16 voices, y 58 to 72 hits row 0, and y 73 to 80 falls between the knobs and does
        // nothing.
        if (row >= rows_.count || std::abs(p.y - rows_.Line(row)) > rows_.reach) return;
        const int offset = p.x - kVolumeLeft;
        int volume = VolumeAt(offset);
        // The right button jumps to an end: -128 from the left half including the centre,
        // otherwise 126, the highest value a left press can reach.
        if (RightButton(p)) volume = offset <= 70 ? -128 : 126;
        const int before = gParams.VoiceVolume[row];
        if (volume == before) return;
        MouseHiddenScope hidden;
        const int y = rows_.Line(row);
        DrawKnob(kVolumeLeft + VolumeKnobOffset(before), y, rows_.reach, 0);
        gParams.VoiceVolume[row] = static_cast<std::int8_t>(volume);
        DrawFrame(kVolumeLeft, y, kVolumeLeft + kVolumeWidth, y, kTrackColour);
        DrawKnob(kVolumeLeft + VolumeKnobOffset(volume), y, rows_.reach, KnobColour(row + 1));
    }

    void OnKey(const ScreenKey& key) {
        SetTextStyle(SmallFont, HorizDir, 4);  // the Exit button's highlight leaves the default font
        // Extended keys carry scan codes, so they must not reach the letter comparisons below.
        if (key.extended) {
            OnNoteKey(key.code);
            return;
        }
        MouseHiddenScope hidden;
        switch (key.code) {
            case 'B':
                gSettings.UseFlats = gSettings.UseFlats == 0 ? 1 : 0;
                DrawHeader();
                break;
            case 'P':
                // The stored detunes stay as they are; only their meaning changes, so each readout
                // is rewritten but no knob moves.
                gParams.FreqScaleMode = gParams.FreqScaleMode == 0 ? 1 : 0;
                for (int v = 1; v <= rows_.count; ++v) DrawReadout(v);
                DrawScaleLabel();
                break;
            case 'F': BlinkEqualPair(); break;
            default: break;
        }
    }

    void OnNoteKey(int scan) {
        const int note = gParams.Note;
        int next = note;
        if (scan == kScanLeft && note > 0) next = note - 1;
        if (scan == kScanRight && note < kHighestNote) next = note + 1;
        // Octave steps are refused rather than clipped: Up takes note 60 to 72 but leaves 61
        // alone, and Down takes 12 to 0 but leaves 11 alone.
        if (scan == kScanUp && note <= kHighestNote - 12) next = note + 12;
        if (scan == kScanDown && note > 11) next = note - 12;
        if (scan == kScanInsert) next = kInsertNote;
        // Insert goes on even when the note is already 39, so the frequency is updated and the
        // texts are redrawn in that case too.
        if (next == note && scan != kScanInsert) return;
        gParams.Note = static_cast<std::uint8_t>(next);
        // Comes after the note is stored and before the drawing, since the readouts and the header
        // use gNoteFrequency.
        UpdateNoteFrequency();
        MouseHiddenScope hidden;
        for (int v = 1; v <= rows_.count; ++v) DrawReadout(v);
        DrawHeader();
    }

    // The first two sounding voices with the same detune blink three times.
    void BlinkEqualPair() {
        // Pairs are tried in order of the lower voice number, and only exactly equal detunes
        // count. Polling stands still during the blinking. It ends in colour 11, the normal colour
        // of a voice with harmonics, so nothing needs restoring.
        for (int j = 1; j <= rows_.count; ++j) {
            if (!VoiceHasHarmonics(gParams, j)) continue;
            for (int k = j + 1; k <= rows_.count; ++k) {
                if (!VoiceHasHarmonics(gParams, k) || gParams.VoiceDetune[j - 1] != gParams.VoiceDetune[k - 1]) continue;
                for (int i = 0; i < 3; ++i) {
                    DrawPairNumbers(j, k, 12);
                    Delay(200);
                    DrawPairNumbers(j, k, 0);
                    Delay(120);
                    DrawPairNumbers(j, k, 11);
                }
                return;
            }
        }
    }

    void DrawPairNumbers(int j, int k, int colour) {
        DrawVoiceNumber(15, rows_.Line(j - 1) - 5, j, colour);
        DrawVoiceNumber(15, rows_.Line(k - 1) - 5, k, colour);
    }

    Rows rows_ = RowsFor(16);
    HotControl hot_;
    bool titleHot_ = false;
};

}  // namespace

std::string VoiceFrequencyReadout(const InstrumentParams& p, int detune, double noteFrequency) {
    const bool proportional = p.FreqScaleMode != 0;
    // Full deflection is 2 percent or 5 Hz: a detune of 8192, a quarter of it, reads +0.50 % or
    // +1.25 Hz.
    const double offset = detune / 32768.0 * (proportional ? 2.0 : 5.0);
    char text[48];
    std::snprintf(text, sizeof text, "%.2f Hz (%+.2f %s)", VoiceFrequency(p, detune, noteFrequency), offset,
                  proportional ? "%" : "Hz");
    return text;
}

void VoicesParamsScreen() {
    VoicesParamsScreenImpl screen;
    RunScreen(screen);
}
