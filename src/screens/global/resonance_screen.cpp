/*
 * Edits the resonance bytes of gParams in place and shows what they do to the current note. The
 * curve editor, the intensity slider and the note keys all end in DrawBars, which asks
 * ResonanceBarHeight for 32 harmonics, so the bars follow whichever of them changed. Harmonic
 * lines are XORed over the curve box and must be drawn again at the old frequency before the note
 * changes. Pixel positions turn into frequency, level and depth through small conversion
 * functions, of which the tested few are public.
 */
#include "screens/global/resonance_screen.h"

#include "params/envelope.h"
#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "params/voice_routines.h"
#include "platform/key_codes.h"
#include "screens/note_readouts.h"
#include "screens/voice_cell.h"
#include "synth/envelope_curve.h"
#include "synth/rounding.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/envelope_editor.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kOnOffX = 345;
constexpr int kHelpTopic = 8;
constexpr int kIntensity = ResonanceBytes::kIntensity;
constexpr int kFlags = ResonanceBytes::kVoiceFlags;  // voice v's flag at kFlags + v - 1
constexpr int kDepths = ResonanceBytes::kHarmonicDepths;  // harmonic n + 1's depth at kDepths + n; all above 64 at kDepths + 64
constexpr int kDepthColumns = ResonanceBytes::kDepthColumns;
// Bar i stands at 8 * i + 306, so the 32 bars run from x = 314 to 562, inside the frame from 305
// to 571.
constexpr int kBars = 32;

// Points into the global parameters, so a write through it takes effect at once; there is no copy
// to commit on leaving.
std::uint8_t* R() { return gParams.ResonanceParams; }

const SliderSpec kIntensitySlider = [] {
    SliderSpec s;
    s.x0 = 450;
    s.width = 76;
    s.y = 47;
    s.top = 40;
    s.bottom = 54;
    s.left = 450;
    s.right = 526;
    s.thumbHalfHeight = 7;
    s.defaultOffset = 76;  // 255
    s.offColour = 10;
    // The two conversions undo each other for a thumb position: offset 19 gives 63.75, stored as
    // 64, and 64 gives 19.07, drawn at 19 again.
    s.valueAt = [](int p) { return RoundToInt(p / 76.0 * 255.0); };
    s.offsetOf = [](int v) { return RoundToInt(v / 255.0 * 76.0); };
    return s;
}();

// Reads gNoteFrequency, so after a change of note UpdateNoteFrequency has to run first.
int Nyquist() { return NyquistHarmonic(gSettings.SampleRate, gNoteFrequency); }

// n counts from 0: harmonic 1 stands at x = 20, harmonic 2 at 29, and the column for everything
// above 64 at 596.
int DepthColumnX(int n) { return 9 * n + 20; }
// Depth grows downwards, from 0 at the top of the column to 64 pixels for 255. The division
// truncates: 128 gives 8192 / 255 = 32.
int DepthMarkerOffset(int depth) { return depth * 64 / 255; }

// The lines of the note's harmonics, drawn in XOR so that drawing them again
// removes them.
void DrawHarmonicLines() {
    MouseHiddenScope hidden;
    SetWriteMode(XorPut);
    for (int k = 1; k <= 64; ++k) {
        const int x = HarmonicLineColumn(gNoteFrequency, k);
        // Columns rise with k, so the first one past the box ends the loop. At 261.63 Hz harmonic
        // 19 lies at 597 and harmonic 20 at 628, which leaves 19 lines.
        if (x > 600) break;
        const int c = 20 + x;
        LineInColour(c, 73, c, 175, 1);
        // Ticks outside the box help counting: long ones at each tenth harmonic, short ones at the
        // fives between.
        if (k % 10 == 0) {
            LineInColour(c, 63, c, 71, 9);
            LineInColour(c, 177, c, 187, 9);
        } else if (k % 10 == 5) {
            LineInColour(c, 68, c, 71, 9);
            LineInColour(c, 177, c, 180, 9);
        }
    }
    // Without this, whatever is drawn next would be XORed onto the screen instead of replacing it.
    SetWriteMode(CopyPut);
}

void DrawCurrentNote() {
    MouseHiddenScope hidden;
    FillBox(100, 30, 163, 43, 1);
    SmallText(100, 30, NoteFrequencyText(gNoteFrequency) + " Hz", 10);
    FillBox(167, 31, 195, 43, 4);
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(170, 33, NoteText(gParams.Note, gSettings.UseFlats != 0), 15);
    FillBox(200, 30, 270, 43, 0);
    SmallText(200, 30, CutOffText(Nyquist()), 3);
}

void DrawBars() {
    MouseHiddenScope hidden;
    for (int i = 1; i <= kBars; ++i) {
        const int x = 8 * i + 306;
        // The full-height line in the background colour wipes the old bar first, since a new one
        // may be shorter. Its 132 pixels match the largest height ResonanceBarHeight gives.
        LineInColour(x, 228, x, 360, 1);
        LineInColour(x, 360 - ResonanceBarHeight(gParams, gNoteFrequency, i), x, 360, 11);
    }
}

void DrawDepthMarker(int n, int colour) {
    // The place comes from the stored depth, so erasing with colour 0 works just as long as the
    // old value is still stored.
    const int b = DepthMarkerOffset(R()[kDepths + n]);
    FillBox(DepthColumnX(n) - 3, 379 + b, DepthColumnX(n) + 3, 381 + b, colour);
}

void DrawDepths() {
    SmallText(17, 363, "Global harmonics depths", 11);
    DrawFrame(10, 376, 605, 468, 9);
    const int nyquist = Nyquist();
    SetTextStyle(SmallFont, HorizDir, 4);
    for (int n = 0; n < kDepthColumns; ++n) {
        const int x = DepthColumnX(n);
        LineInColour(x, 380, x, 444, 9);
        DrawDepthMarker(n, 10);
        // The last column stands for many harmonics and gets the ">64" label below instead of a
        // number.
        if (n == 64) continue;
        // Column n is harmonic n + 1, so n < nyquist keeps harmonics up to and including the limit
        // bright and dims the rest.
        const int colour = n < nyquist ? 11 : 3;
        // The number is written downwards, tens above units: n = 11 is harmonic 12, a 1 over a 2.
        DrawNumber(9 * n + 18, 446, (n + 1) / 10, colour);
        DrawNumber(9 * n + 18, 455, (n + 1) % 10, colour);
    }
    SmallText(592, 446, ">64", nyquist > 64 ? 11 : 3);
}

void DrawCurveBox() {
    // The frame encloses columns 20 to 620 and rows 60 to 188, that is 600 pixels for 5000 Hz and
    // 128 for 100 %. The readout functions rely on these same numbers.
    DrawFrame(19, 59, 621, 189, 9);
    SmallText(20, 189, "0 Hz", 11);
    SmallText(590, 189, " 5 KHz", 11);
    SmallText(70, 192, "Current point : ", 10);
}

// Holds the hover, press and readout state; the edited values stay in gParams, which is why many
// helpers can be static.
class Resonance final : public PolledScreen {
public:
    void FullRedraw() override {
        BeginScreenRedraw("Resonance", 270);
        DrawCurveBox();
        DrawFrame(305, 223, 571, 365, 9);
        // Called once on the freshly cleared box; a second call would take the lines away again.
        DrawHarmonicLines();
        SmallText(20, 30, "Current freq. ", 11);
        DrawCurrentNote();
        DrawOnOffWord(kOnOffX, R()[ResonanceBytes::kOn] != 0);
        DrawDepths();
        DrawFrame(445, 22, 536, 57, 9);
        SmallText(450, 25, "Res. int.", 11);
        DrawSlider(kIntensitySlider, R()[kIntensity]);
        DrawBars();
        DrawEnvelopeEditor(ResonanceEnvelope(gParams), kResonanceEnvelopeLayout);
        const int voices = VoiceLimit(gParams);
        DrawVoiceCellBox(kSmallVoiceCells, voices);
        for (int v = 1; v <= voices; ++v) DrawCell(v);
        press_ = {};
        // The repaint has removed the old readout, and -1 matches no place in the box, so the next
        // pass inside it writes the text anew.
        readoutShown_ = false;
        lastX_ = lastY_ = -1;
        EndScreenRedraw(hot_, titleHot_, 400, 33);
    }

    PassResult Poll(const PassInput& in) override {
        const PointerState& p = in.pointer;
        if (Slider(kIntensitySlider, p, R()[kIntensity])) DrawBars();
        PointerReadout(p, false);
        // During a drag the widget follows the pointer itself: the readout
        // shows where the pointer is now, not where the pass found it.
        HandleEnvelopeEditor(ResonanceEnvelope(gParams), kResonanceEnvelopeLayout, p, {[this] {
                                 const int mode = GetWriteMode();  // the widget draws in XOR
                                 SetWriteMode(CopyPut);
                                 // Filling x and y is enough, as PointerReadout looks at nothing
                                 // else.
                                 PointerState now;
                                 now.x = MouseX();
                                 now.y = MouseY();
                                 PointerReadout(now, true);
                                 DrawBars();
                                 // The widget goes on drawing in its own mode after the callback;
                                 // left in CopyPut, its next stroke would no longer remove the
                                 // previous one.
                                 SetWriteMode(mode);
                             }});
        PollVoiceCells(kSmallVoiceCells, VoiceLimit(gParams), p, press_, R() + kFlags, [](int v) { DrawCell(v); });
        DepthSlider(p);
        if (ExitButton(p, 400, 33, hot_)) return PassResult::Leave(0);
        if (TitleBarToggle(p, titleHot_)) {
            ToggleEffect();
            // Waits for the release so that one click toggles once and not again on the following
            // passes.
            WaitForButtonsUp();
        }
        OnKey(in.key);
        return PassResult::Stay();
    }

    int HelpTopic() const override { return kHelpTopic; }

private:
    static void ToggleEffect() {
        R()[ResonanceBytes::kOn] = R()[ResonanceBytes::kOn] != 0 ? 0 : 1;
        DrawOnOffWord(kOnOffX, R()[ResonanceBytes::kOn] != 0);
    }

    static void DrawCell(int v) {
        MouseHiddenScope hidden;
        const bool on = R()[kFlags + v - 1] != 0;
        int colour = 0;
        // The transform mark is painted in the background colour for a voice without a transform,
        // which also removes an earlier mark; otherwise it is bright or grey with the voice's
        // switch.
        if (gParams.TransformType[v - 1] != 0) colour = on ? 12 : 8;
        SetTextStyle(SmallFont, HorizDir, 4);
        TextInColour(CellOriginX(kSmallVoiceCells, v) + 18, CellOriginY(kSmallVoiceCells, v) - 12, " TR", colour);
        DrawVoiceCell(gParams, kSmallVoiceCells, v, on);
    }

    // The frequency and level under the pointer while it moves inside the box.
    void PointerReadout(const PointerState& p, bool force) {
        const bool inside = p.x >= 20 && p.x <= 620 && p.y >= 60 && p.y <= 188;
        if (!inside) {
            // The text is wiped once when the pointer leaves the box; the flag spares later passes
            // the work.
            if (readoutShown_) {
                MouseHiddenScope hidden;
                FillBox(160, 191, 235, 205, 0);
                readoutShown_ = false;
            }
            return;
        }
        // A resting pointer costs no redraw. The forced call from the editor's callback skips this
        // test.
        if (!force && p.x == lastX_ && p.y == lastY_ && readoutShown_) return;
        lastX_ = p.x;
        lastY_ = p.y;
        MouseHiddenScope hidden;
        FillBox(160, 191, 235, 205, 0);
        SmallText(160, 192, CurveFrequencyText(p.x), 11);
        SmallText(205, 192, CurveLevelText(p.y), 11);
        readoutShown_ = true;
    }

    static void DepthSlider(const PointerState& p) {
        if (!AnyButton(p) || p.x < 8 || p.x > 599 || p.y < 380 || p.y > 444) return;
        // Columns are 9 pixels apart, and the place picks the nearest. x = 23 to 33 gives 1,
        // because -2 / 9 truncates to 0; 34 gives 2, and 599 gives 64, so the index stays within
        // the columns.
        const int n = p.x >= 23 ? (p.x - 25) / 9 + 1 : 0;
        // The right button sets the middle of the track wherever it is pressed in the column. For
        // the left one, y = 396 is offset 16, or 63.75, stored as 64.
        const int offset = RightButton(p) ? 32 : p.y - 380;
        const int depth = RoundToInt(offset / 64.0 * 255.0);
        std::uint8_t& stored = R()[kDepths + n];
        if (depth == stored) return;
        MouseHiddenScope hidden;
        // The old marker goes while its value is still stored, the column line it had cut is
        // mended, and then the new depth is stored and marked.
        DrawDepthMarker(n, 0);
        LineInColour(DepthColumnX(n), 380, DepthColumnX(n), 444, 9);
        stored = static_cast<std::uint8_t>(depth);
        DrawDepthMarker(n, 10);
    }

    static void OnKey(const ScreenKey& key) {
        if (key.Is('R')) {
            ToggleEffect();
            return;
        }
        if (!key.extended) return;
        int note = gParams.Note;
        switch (key.code) {
            // The limits keep the note in 0..72: an octave up is refused above 60, an octave down
            // below 12.
            case kScanUp: if (note <= 60) note += 12; break;
            case kScanDown: if (note > 11) note -= 12; break;
            case kScanRight: if (note < 72) note += 1; break;
            case kScanLeft: if (note > 0) note -= 1; break;
            case kScanInsert: note = 39; break;
            default: return;
        }
        // An unchanged note needs no repaint; Insert goes through regardless.
        if (note == gParams.Note && key.code != kScanInsert) return;
        // Removes the lines while gNoteFrequency still has the value they were drawn with. After
        // UpdateNoteFrequency the XOR would hit other columns and leave the old lines behind.
        DrawHarmonicLines();
        gParams.Note = static_cast<std::uint8_t>(note);
        UpdateNoteFrequency();
        DrawCurrentNote();
        DrawBars();
        DrawHarmonicLines();
    }

    HotControl hot_;
    bool titleHot_ = false;
    VoiceSwitchGridPress press_;
    bool readoutShown_ = false;
    int lastX_ = -1, lastY_ = -1;
};

std::string PadLeft(int n, int width) {
    std::string text = std::to_string(n);
    while (static_cast<int>(text.size()) < width) text.insert(text.begin(), ' ');
    return text;
}

// 255 less the curve's level at f Hz, rounded; beyond 5000 Hz the last point's
// level. Taken from the level itself: 255 x (1 - level / 255) can land a hair
// off a half and round the other way.
int ResonanceResponse(const InstrumentParams& p, double f) {
    const EnvelopeRef curve = ResonanceEnvelope(p);
    const double total = CurveTotal(curve);
    // The frequency axis is stretched over the curve's whole length, whatever its total: 2500 Hz
    // falls at half of it.
    const double pos = f / 5000.0 * total;
    const double level = pos > total ? curve.Level(curve.Points()) : CurveLevelAt(curve, pos);
    return RoundToInt(255.0 - level);
}

}  // namespace

int ResonanceBarHeight(const InstrumentParams& p, double noteFrequency, int harmonic) {
    const double response = ResonanceResponse(p, noteFrequency * harmonic);
    const double intensity = p.ResonanceParams[kIntensity] / 255.0;
    // Intensity blends between the curve and letting everything through. At 0 the bar is a full
    // 132; at 51, a fifth, a response of 0 still leaves 0.8 * 132 = 105.6, drawn as 106.
    return RoundToInt(response / 255.0 * 132.0 * intensity + (1.0 - intensity) * 132.0);
}

int HarmonicLineColumn(double noteFrequency, int harmonic) {
    // Not limited to the box: 5100 Hz gives 612, and DrawHarmonicLines does the cutting.
    return RoundToInt(noteFrequency * harmonic * 600.0 / 5000.0);
}

std::string CurveFrequencyText(int x) {
    const int f = RoundToInt((x - 20) / 600.0 * 5000.0);
    if (f < 1000) return PadLeft(f, 3) + " Hz";
    std::string text = PadLeft(f / 1000, 2);
    text += '.';
    // Tenths are cut off, not rounded: x = 319 is 2492 Hz and reads " 2.4 KHz", while x = 320 is
    // 2500 Hz and reads " 2.5 KHz".
    text += std::to_string(f % 1000 / 100);
    text += " KHz";
    return text;
}

// Row 60 is 100 %, row 124 is 50 % and row 188 is 0 %; the padding keeps the digits aligned.
std::string CurveLevelText(int y) { return PadLeft(RoundToInt(100.0 - (y - 60) / 128.0 * 100.0), 3) + " %"; }

void ResonanceScreen() {
    Resonance screen;
    RunScreen(screen);
}
