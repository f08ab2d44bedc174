/*
 * Draws four panels that edit values of the whole instrument in gParams and handles the pointer on
 * them: envelope, glissando, vibrato and tremolo. For each panel, one function paints the frame,
 * labels, sliders and readouts, and another passes the pointer to the same SliderSpec objects, so
 * the drawn and the clicked places agree. A reported change goes into gParams, and then only the
 * words, readouts or curve that depend on it are repainted. The glissando curve and the tremolo
 * rate text are erased from state the caller keeps, so the panel and its controls must be given
 * the same object.
 */
#include "screens/global/global_modulation_panels.h"

#include <cmath>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_layout.h"
#include "params/voice_routines.h"
#include "screens/voice/glissando_panel.h"
#include "screens/voice/rate_text.h"
#include "screens/voice/tremolo_panel.h"
#include "screens/voice/vibrato_panel.h"
#include "synth/rounding.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

// ---- envelope: three 250-pixel sliders from column 10 ----

constexpr int kEnvelopeAxis = 75;

// Offsets scale to a 16-bit range, so offset 125 gives 32768. The right edge 259 is offset 249,
// which gives 65274; offset 250 would give 65536, one more than a uint16_t holds.
SliderSpec EnvelopeSlider(int row, int defaultOffset) {
    SliderSpec s;
    s.x0 = 10;
    s.width = 250;
    s.y = row;
    s.top = row - 5;
    s.bottom = row + 5;
    s.left = 10;
    s.right = 259;
    s.defaultOffset = defaultOffset;
    s.valueAt = [](int offset) { return RoundToInt(offset / 250.0 * 65536.0); };
    s.offsetOf = [](int value) { return RoundToInt(value / 65536.0 * 250.0); };
    return s;
}

const SliderSpec kDecaySlider = EnvelopeSlider(135, 0);
const SliderSpec kAttackSlider = EnvelopeSlider(160, 0);
const SliderSpec kAttackDepthSlider = EnvelopeSlider(185, 249);

// Each word is drawn in either state: colour 3 shows it, and colour 0, the panel's background,
// wipes it.
void DrawEnvelopeOffWords() {
    SmallText(42, 115, "(off)", gParams.GlobalDecay == 0 ? 3 : 0);
    SmallText(46, 142, "(off)", gParams.GlobalAttack == 0 ? 3 : 0);
    SmallText(82, 167, "(off)", gParams.GlobalAttackDepth == 0 ? 3 : 0);
}

// ---- glissando: 201 columns from 280, centre row 99 ----

constexpr int kGlissandoX = 280;
constexpr int kGlissandoCentre = 99;

// The byte holds a signed amount in two's complement, so a stored 200 reads as -56.
int GlissandoAmount() { return static_cast<std::int8_t>(gParams.GlobalGlissando[GlissandoBytes::kAmount]); }
int GlissandoDuration() { return gParams.GlobalGlissando[GlissandoBytes::kDuration]; }

SliderSpec GlissandoDurationSlider() {
    SliderSpec s;
    s.x0 = kGlissandoX;
    s.width = 201;
    s.y = 179;
    s.top = 179;
    s.bottom = 189;
    s.left = kGlissandoX;
    s.right = 479;
    s.offColour = 10;
    s.valueAt = GlissandoTimeForOffset;
    s.offsetOf = [](int duration) { return RoundToInt(duration / 256.0 * 200.0); };
    return s;
}

SliderSpec GlissandoAmountSlider() {
    SliderSpec s;
    s.vertical = true;
    s.x0 = 495;
    s.width = 120;
    s.y = 39;
    s.top = 40;
    s.bottom = 159;
    s.left = 490;
    s.right = 500;
    s.defaultOffset = 60;
    s.offColour = 10;
    s.valueAt = GlissandoDepthForRow;
    // Positive amounts lie above the middle: 0 gives offset 60, 127 gives 0 and -128 gives 120.
    s.offsetOf = [](int amount) { return 60 - RoundToInt(amount / 256.0 * 120.0); };
    return s;
}

const SliderSpec kGlissandoDurationSlider = GlissandoDurationSlider();
const SliderSpec kGlissandoAmountSlider = GlissandoAmountSlider();

void DrawGlissandoOffWord() { SmallText(405, 27, "(off)", GlissandoAmount() == 0 ? 3 : 0); }

// Moves every point of the curve, giving each covered pixel its colour back.
void DrawGlissandoCurve(GlissandoMemory& m) {
    MouseHiddenScope hidden;
    const int amount = GlissandoAmount();
    const int duration = GlissandoDuration();
    for (int i = 0; i <= 200; ++i) {
        const int x = kGlissandoX + i;
        // The old pixel goes back before the new one is read. In a column whose offset stays the
        // same, reading first would save the curve's own colour as the background, and the next
        // move would leave that dot behind.
        PutPixel(x, kGlissandoCentre + m.rowOffset[i], m.coveredColour[i]);
        const int offset = GlissandoCurveOffset(amount, duration, i);
        m.rowOffset[i] = offset;
        m.coveredColour[i] = GetPixel(x, kGlissandoCentre + offset);
        // This is the duration slider's scale, 256 steps over 200 columns: with a duration of 128,
        // columns 0 to 99 get colour 11 and the rest colour 3.
        PutPixel(x, kGlissandoCentre + offset, i / 200.0 * 256.0 < duration ? 11 : 3);
    }
}

void DrawGlissandoLabels() {
    SmallText(310, 27, "Global Glissando", 11);
    SmallText(268, 32, "2f", 10);
    SmallText(273, 92, "f", 10);
    SmallText(273, 145, "f", 10);
    SmallText(272, 147, "_", 10);
    SmallText(272, 156, "2", 10);
    SmallText(280, 162, "0s", 11);
    DrawNumber(462, 162, 0, 11);
    SmallText(467, 162, ".", 11);
    DrawNumber(470, 162, 4, 11);
    SmallText(480, 162, "s", 11);
}

void DrawGlissandoGrid() {
    for (const int x : {330, 380, 430}) DrawFrame(x, 40, x, 158, 1);
    for (int i = 1; i <= 23; ++i) {
        const int y = 39 + 120 * i / 24;
        DrawFrame(280, y, 480, y, 8);
    }
    // Step 12 of the loop has already drawn row 99 in colour 8, so the centre line must come after
    // it.
    DrawFrame(280, kGlissandoCentre, 480, kGlissandoCentre, 9);
}

// ---- vibrato: rate, depth and delay on 56-pixel tracks from 540 ----

constexpr int kVibratoRows = 3;

// The pointer bands of the three rows are 55-68, 69-82 and 83-93. They touch without overlapping
// and match the row that GlobalVibratoControls derives from p.y, so the two must change together.
SliderSpec VibratoSlider(int row) {
    SliderSpec s;
    s.x0 = 540;
    s.width = 56;
    s.y = 60 + 14 * row;
    s.top = 55 + 14 * row;
    s.bottom = row == 2 ? 93 : 68 + 14 * row;
    s.left = 540;
    s.right = 596;
    if (row != 0) s.defaultOffset = 0;
    if (row == 0) s.offColour = 10;
    s.valueAt = [](int offset) { return RoundToInt(offset / 56.0 * 255.0); };
    s.offsetOf = [](int value) { return RoundToInt(value / 255.0 * 56.0); };
    return s;
}

const SliderSpec kVibratoSliders[kVibratoRows] = {VibratoSlider(0), VibratoSlider(1), VibratoSlider(2)};

void DrawVibratoReadouts() {
    const std::uint8_t* v = gParams.GlobalVibrato;
    FillBox(598, 53, 630, 92, 0);
    SmallText(540, 40, "(off)", v[1] == 0 ? 3 : 0);
    SmallText(600, 54, VibratoRateText(v[0]), 11);
    SmallText(604, 68, VibratoDepthText(v[1]), 11);
    SmallText(600, 82, RateText(v[2] / 256.0 * 2.0) + "s", 11);
}

// ---- tremolo: rate, depth and duration on 70-pixel tracks from 555 ----

SliderSpec TremoloSlider(int row, bool withDefault) {
    SliderSpec s;
    s.x0 = 555;
    s.width = 70;
    s.y = row;
    s.top = row - 5;
    s.bottom = row + 5;
    s.left = 555;
    s.right = 624;
    if (withDefault) s.defaultOffset = 0;
    s.offColour = withDefault ? 2 : 10;
    s.valueAt = TremoloValueForOffset;
    s.offsetOf = [](int value) { return RoundToInt(value / 255.0 * 70.0); };
    return s;
}

const SliderSpec kTremoloRateSlider = TremoloSlider(135, false);
const SliderSpec kTremoloDepthSlider = TremoloSlider(165, true);
const SliderSpec kTremoloDurationSlider = TremoloSlider(195, true);

// Erases the previous text by drawing it again in colour 0, so drawn must hold exactly what is on
// the screen.
void DrawTremoloRateText(std::string& drawn) {
    SmallText(590, 114, drawn, 0);
    drawn = GlobalTremoloRateText();
    SmallText(590, 114, drawn, 11);
}

void DrawTremoloDepthReadout() {
    const int depth = gParams.GlobalTremolo[TremoloBytes::kDepth];
    SmallText(610, 98, "(off)", depth == 0 ? 3 : 0);
    FillBox(605, 146, 629, 156, 0);
    SmallText(603, 146, TremoloDepthText(depth), 11);
}

void DrawTremoloDurationReadout() {
    FillBox(603, 170, 629, 188, 0);
    const int duration = gParams.GlobalTremolo[TremoloBytes::kDuration];
    if (duration != 0) SmallText(603, 178, RateText(ByteFraction(duration)) + "s", 11);
}

}  // namespace

// The height is the attack ramp times an exponential decay, scaled to 30. A GlobalDecay of 0 makes
// the exponent 0 and the decay flat. With 11000, no attack and k = 1, column 250 gets exp(-1.718)
// = 0.179, a height of 5.
int GlobalEnvelopeHeight(int q) {
    // With the flag set, the exponent grows with the note's frequency: 524 Hz decays twice as fast
    // as 262 Hz.
    const double k = gParams.DecayDependsOnFreq != 0 ? gNoteFrequency / 262.0 : 1.0;
    const double decay = std::exp(-(q / 250.0) * (std::exp(gParams.GlobalDecay / 11000.0) - 1.0) * k);
    double attack = 1.0;
    // An attack of 0 has to skip this: t would be 0, and column 0 would divide 0 by 0.
    if (gParams.GlobalAttack != 0) {
        // The whole attack range covers 2 s of the 7 s axis, so 32768 gives a ramp of about 35.7
        // columns.
        const double t = gParams.GlobalAttack / 65536.0 * 250.0 / 7.0 * 2.0;
        attack = q > t ? 1.0 : q / t;
    }
    const int depth = gParams.GlobalAttackDepth;
    // The depth sets how far below full level the ramp starts: 65535 starts at 0, 32768 at about
    // half (height 15), and 0 cancels the attack.
    const double shaped = attack * depth / 65535.0 + (65535 - depth) / 65535.0;
    return RoundToInt(shaped * decay * 30.0);
}

// Mirrors the height about row 75. Heights reach at most 30, so the curve stays in rows 45 to 105,
// within the cleared box, and the frame around it survives a redraw of the curve alone.
void DrawGlobalEnvelopeCurve() {
    MouseHiddenScope hidden;
    FillBox(10, 40, 260, 110, 0);
    LineInColour(10, kEnvelopeAxis, 260, kEnvelopeAxis, 8);
    int before = GlobalEnvelopeHeight(0);
    for (int q = 1; q <= 250; ++q) {
        const int h = GlobalEnvelopeHeight(q);
        const int x = q + 10;
        // Every fourth column gets a stem, drawn before the outline so that the outline stays on
        // top.
        if (q % 4 == 1) LineInColour(x, kEnvelopeAxis - h, x, kEnvelopeAxis + h, 1);
        LineInColour(x - 1, kEnvelopeAxis - before, x, kEnvelopeAxis - h, 10);
        LineInColour(x - 1, kEnvelopeAxis + before, x, kEnvelopeAxis + h, 10);
        before = h;
    }
}

void DrawGlobalEnvelopePanel() {
    MouseHiddenScope hidden;
    DrawFrame(9, 39, 261, 111, 9);
    SmallText(95, 28, "Global Envelope", 11);
    SmallText(10, 115, "Decay", 11);
    SmallText(10, 142, "Attack", 11);
    SmallText(10, 167, "Attack depth", 11);
    SmallText(10, 28, "0 s", 11);
    DrawNumber3(236, 28, 7, 11);
    SmallText(256, 28, "s", 11);
    DrawEnvelopeOffWords();
    DrawSlider(kDecaySlider, gParams.GlobalDecay);
    DrawSlider(kAttackSlider, gParams.GlobalAttack);
    DrawSlider(kAttackDepthSlider, gParams.GlobalAttackDepth);
    DrawGlobalEnvelopeCurve();
}

void GlobalEnvelopeControls(const PointerState& p) {
    std::uint16_t attack = gParams.GlobalAttack;
    std::uint16_t depth = gParams.GlobalAttackDepth;
    std::uint16_t decay = gParams.GlobalDecay;
    // The single | evaluates all three operands; || would skip the remaining sliders once one had
    // changed.
    const bool changed = Slider(kAttackSlider, p, attack).changed | Slider(kAttackDepthSlider, p, depth).changed |
                         Slider(kDecaySlider, p, decay).changed;
    if (!changed) return;
    gParams.GlobalAttack = attack;
    gParams.GlobalAttackDepth = depth;
    gParams.GlobalDecay = decay;
    MouseHiddenScope hidden;
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawEnvelopeOffWords();
    DrawGlobalEnvelopeCurve();
}

void DrawGlobalGlissandoPanel(GlissandoMemory& memory) {
    MouseHiddenScope hidden;
    DrawFrame(279, 39, 481, 159, 9);
    DrawGlissandoLabels();
    DrawGlissandoOffWord();
    DrawGlissandoGrid();
    DrawSlider(kGlissandoDurationSlider, GlissandoDuration());
    DrawSlider(kGlissandoAmountSlider, GlissandoAmount());
    // Comes last so that the colours it saves include the grid. Even this first pass writes the
    // memory's saved colours at its saved rows, so memory must hold usable values on entry.
    DrawGlissandoCurve(memory);
}

void GlobalGlissandoControls(GlissandoMemory& memory, const PointerState& p) {
    if (Slider(kGlissandoDurationSlider, p, gParams.GlobalGlissando[GlissandoBytes::kDuration])) DrawGlissandoCurve(memory);
    // The slider works on a signed copy, which goes back as a byte: -56 is stored as 200.
    int amount = GlissandoAmount();
    if (!Slider(kGlissandoAmountSlider, p, amount)) return;
    gParams.GlobalGlissando[GlissandoBytes::kAmount] = static_cast<std::uint8_t>(static_cast<std::int8_t>(amount));
    MouseHiddenScope hidden;
    DrawGlissandoOffWord();
    DrawGlissandoCurve(memory);
}

void DrawGlobalVibratoPanel() {
    MouseHiddenScope hidden;
    DrawFrame(503, 39, 633, 96, 9);
    SmallText(531, 28, "Global Vibratto", 11);
    SmallText(506, 40, "Vib.- ", 11);
    SmallText(506, 54, "Freq.", 3);
    SmallText(506, 68, "Depth", 3);
    SmallText(506, 82, "Delay", 3);
    for (int row = 0; row < kVibratoRows; ++row) DrawSlider(kVibratoSliders[row], gParams.GlobalVibrato[row]);
    DrawVibratoReadouts();
}

void GlobalVibratoControls(const PointerState& p) {
    // Keeps the row index inside the array: y 68 gives 0, 69 gives 1 and 93 gives 2, but 97 would
    // give 3.
    if (p.y < 55 || p.y > 93) return;
    const int row = (p.y - 55) / 14;
    if (!Slider(kVibratoSliders[row], p, gParams.GlobalVibrato[row])) return;
    DrawVibratoReadouts();
}

std::string GlobalTremoloRateText() {
    const int rate = gParams.GlobalTremolo[TremoloBytes::kRate];
    if (gParams.GlobalTremolo[TremoloBytes::kDuration] == 0) return TremoloRateText(rate);
    return RateText(4 * TremoloRateHz(rate)) + "Hz";
}

void DrawGlobalTremoloPanel(std::string& drawnRateText) {
    MouseHiddenScope hidden;
    DrawFrame(550, 110, 630, 204, 9);
    SmallText(567, 98, "Termolo", 11);
    SmallText(555, 114, "Freq.=", 3);
    SmallText(555, 146, "Depth", 3);
    SmallText(555, 178, "Duration", 3);
    DrawSlider(kTremoloRateSlider, gParams.GlobalTremolo[TremoloBytes::kRate]);
    DrawSlider(kTremoloDepthSlider, gParams.GlobalTremolo[TremoloBytes::kDepth]);
    DrawSlider(kTremoloDurationSlider, gParams.GlobalTremolo[TremoloBytes::kDuration]);
    // Emptied so that the first draw erases nothing; a text kept from an earlier display would be
    // painted in colour 0 over the new panel.
    drawnRateText.clear();
    DrawTremoloRateText(drawnRateText);
    DrawTremoloDepthReadout();
    DrawTremoloDurationReadout();
}

void GlobalTremoloControls(std::string& drawnRateText, const PointerState& p) {
    if (Slider(kTremoloDepthSlider, p, gParams.GlobalTremolo[TremoloBytes::kDepth])) DrawTremoloDepthReadout();
    if (Slider(kTremoloRateSlider, p, gParams.GlobalTremolo[TremoloBytes::kRate])) DrawTremoloRateText(drawnRateText);
    if (Slider(kTremoloDurationSlider, p, gParams.GlobalTremolo[TremoloBytes::kDuration])) {
        DrawTremoloDurationReadout();
        // The rate text depends on the duration too: leaving 0 switches it to four times the rate.
        DrawTremoloRateText(drawnRateText);
    }
}
