/*
 * Draws the amplitude and phase bars of a voice and turns pointer drags over them into values in
 * its bank. A drag step finds the harmonic from the column and the value from the row, moves the
 * head, then stores the value and sets redrawPending. The drags keep no head positions: the old
 * place is recomputed from the stored value, so a value must not be overwritten before its head
 * has moved.
 */
#include "screens/voice/harmonic_panels.h"

#include <algorithm>

#include "params/note.h"
#include "params/settings.h"
#include "params/voice_routines.h"
#include "platform/pointer.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kAmplitudeTop = 49;   // row of offset 0
constexpr int kAmplitudeBottom = 176;
constexpr int kPhaseTop = 215;
constexpr int kPhaseBottom = 275;

int HeadColour(int value) { return value != 0 ? 10 : 2; }

// A distance from column 285, not a screen column: one spacing past the last harmonic.
int RightEdge(const VoiceEditorState& s) { return (s.harmonicCount + 1) * s.bars.spacing; }

void DrawHead(const VoiceEditorState& s, int k, int top, int colour) {
    const int x = HarmonicColumn(s.bars, k);
    FillBox(x - s.bars.headHalfWidth, top, x + s.bars.headHalfWidth, top + 2, colour);
}

void DrawAmplitudeBarLine(const VoiceEditorState& s, int k) {
    const int x = HarmonicColumn(s.bars, k);
    DrawFrame(x, kAmplitudeTop, x, kAmplitudeBottom, 9);
}

void DrawPhaseBarLine(const VoiceEditorState& s, int k) {
    const int x = HarmonicColumn(s.bars, k);
    DrawFrame(x, kPhaseTop, x, kPhaseBottom, 9);
}

// Stacked two-digit harmonic numbers; the ones that cannot sound at the
// current rate are dimmed.
void DrawDigits(const VoiceEditorState& s, int tensRow) {
    const int nyquist = NyquistHarmonic(gSettings.SampleRate, gNoteFrequency);
    const bool dense = s.harmonicCount == 64;
    SetTextStyle(SmallFont, HorizDir, dense ? 3 : 4);
    for (int k = 1; k <= s.harmonicCount; ++k) {
        const int x = k * s.bars.spacing + (dense ? 284 : 283);
        const int colour = k > nyquist ? 3 : 11;
        DrawNumber(x, tensRow, k / 10, colour);
        DrawNumber(x, tensRow + 8, k % 10, colour);
    }
}

void DrawVerticalTitle(const VoiceEditorState& s, int y, const char* title) {
    const int x = s.harmonicCount * s.bars.spacing + (s.harmonicCount == 16 ? 293 : 289);
    SetTextStyle(SmallFont, VertDir, 4);
    TextInColour(x, y, title, 11);
    // Puts the horizontal style back so that the vertical one does not leak into later text.
    SetTextStyle(SmallFont, HorizDir, 4);
}

// The harmonic under column x, or 0 when the pointer is beyond the last one.
int HarmonicAt(const VoiceEditorState& s, int x) {
    // A harmonic's range starts half a spacing to the left of its bar. With a spacing of 16,
    // harmonic 1 stands at column 301 and takes x up to 308, while 309 gives harmonic 2. From 285
    // to 292 the negative quotient truncates to 0, which is harmonic 1 as well.
    const int i = (x - 285 - s.bars.spacing / 2) / s.bars.spacing;
    return i > s.harmonicCount - 1 ? 0 : i + 1;
}

bool InsideColumns(const VoiceEditorState& s, int x) { return x >= 285 && x <= 285 + RightEdge(s); }

// Zeroes the phase of a silenced harmonic and puts its head at the centre.
void ZeroPhase(VoiceEditorState& s, int k) {
    std::int8_t& phase = s.bank.phases[k - 1];
    if (phase == 0) return;
    MovePhaseHead(s, k, PhaseHeadOffset(phase), 30, 2);
    phase = 0;
}

enum class DragStep { Outside, Unchanged, Changed };

DragStep AmplitudeStep(VoiceEditorState& s, const PointerState& p) {
    const int x = p.x;
    int y = p.y - 1;
    if (!InsideColumns(s, x) || y < 39 || y > 181) return DragStep::Outside;
    // Rows a little above and below the bar are accepted and clamped, so 255 and 0 can be reached
    // without hitting an exact row.
    y = std::max(y, kAmplitudeTop);
    const int k = HarmonicAt(s, x);
    if (k == 0) return DragStep::Outside;
    int d = std::min(y - kAmplitudeTop, 127);
    if (RightButton(p)) {
        // The bottom offset converts to amplitude 0.
        d = 127;
        ZeroPhase(s, k);
    }
    const int amplitude = AmplitudeForHeadOffset(d);
    std::uint8_t& stored = s.bank.amplitudes[k - 1];
    if (amplitude == stored) return DragStep::Unchanged;
    MoveAmplitudeHead(s, k, AmplitudeHeadOffset(stored), d, HeadColour(amplitude));
    stored = static_cast<std::uint8_t>(amplitude);
    s.redrawPending = true;
    return DragStep::Changed;
}

DragStep PhaseStep(VoiceEditorState& s, const PointerState& p, int& harmonic) {
    const int x = p.x;
    const int y = p.y - 1;
    // Row 215 (offset 0) is accepted as well, so the top end reaches -128 like the bottom.
    if (!InsideColumns(s, x) || y < kPhaseTop || y > kPhaseBottom) return DragStep::Outside;
    const int k = HarmonicAt(s, x);
    if (k == 0) return DragStep::Outside;
    // Set only once a harmonic is found; PhaseDrag uses it after a Changed step, so its index
    // there is never -1.
    harmonic = k;
    const int m = RightButton(p) ? 30 : y - kPhaseTop;
    const int phase = PhaseForHeadOffset(m);
    std::int8_t& stored = s.bank.phases[k - 1];
    if (phase == stored) return DragStep::Unchanged;
    MovePhaseHead(s, k, PhaseHeadOffset(stored), m, HeadColour(phase));
    stored = static_cast<std::int8_t>(phase);
    s.redrawPending = true;
    return DragStep::Changed;
}

}  // namespace

// The 256 amplitudes share 128 offsets, so a round trip can lose one: 128 gives 127 - 63 = 64, and
// offset 64 converts back to 255 - 128 = 127.
int AmplitudeHeadOffset(int amplitude) { return 127 - amplitude * 127 / 255; }

int AmplitudeForHeadOffset(int offset) { return 255 - offset * 255 / 127; }

int PhaseHeadOffset(int phase) { return 30 - phase * 60 / 256; }

// Offset 15 gives 128 - 64 = 64, and offset 45 gives -64, lowered to -65. At 0 and 60 the byte is
// -128, the decrement makes it 127, and the last line turns that back into -128.
int PhaseForHeadOffset(int offset) {
    // Byte arithmetic: the decrement of -128 wraps round to 127.
    int r = static_cast<std::int8_t>(128 - offset * 256 / 60);
    if (r < 0) r = static_cast<std::int8_t>(r - 1);
    return r == 127 ? -128 : r;
}

int HarmonicColumn(const BarGeometry& bars, int k) { return k * bars.spacing + 285; }

void ClearHarmonicPanelInside(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    FillBox(287, 41, RightEdge(s) + 293, 199, 0);
}

void ClearPhasePanelInside(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    FillBox(286, 206, RightEdge(s) + 293, 298, 0);
}

void DrawHarmonicDigits(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    DrawDigits(s, 178);
}

void DrawPhaseDigits(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    DrawDigits(s, 277);
}

void DrawPhaseCentreDots(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    // The dots stand midway between neighbouring bars, hence one group fewer than harmonics. Row
    // 246 is the middle row of a head at offset 30, which covers 245 to 247.
    for (int k = 1; k <= s.harmonicCount - 1; ++k) {
        const int x = k * s.bars.spacing + s.bars.spacing / 2 + 285;
        for (int dx = -1; dx <= 1; ++dx) PutPixel(x + dx, 246, 9);
    }
}

void DrawHarmonicPanel(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    ClearHarmonicPanelInside(s);
    for (int k = 1; k <= s.harmonicCount; ++k) {
        const int a = s.bank.amplitudes[k - 1];
        // The bar line goes first so that it does not cut through the head.
        DrawAmplitudeBarLine(s, k);
        DrawHead(s, k, AmplitudeHeadOffset(a) + kAmplitudeTop, HeadColour(a));
    }
    DrawHarmonicDigits(s);
    DrawFrame(285, 39, RightEdge(s) + 295, 201, 9);
    DrawVerticalTitle(s, 97, "Harmonics");
}

void DrawPhasePanel(const VoiceEditorState& s) {
    MouseHiddenScope hidden;
    ClearPhasePanelInside(s);
    for (int k = 1; k <= s.harmonicCount; ++k) {
        const int p = s.bank.phases[k - 1];
        DrawPhaseBarLine(s, k);
        DrawHead(s, k, PhaseHeadOffset(p) + kPhaseTop, HeadColour(p));
    }
    DrawPhaseDigits(s);
    DrawPhaseCentreDots(s);
    DrawFrame(285, 205, RightEdge(s) + 295, 300, 9);
    DrawVerticalTitle(s, 230, s.edited == EditedBank::Modulator ? "fmphases" : "Phases");
}

void MoveAmplitudeHead(const VoiceEditorState& s, int k, int oldOffset, int offset, int colour) {
    MouseHiddenScope hidden;
    // Erasing also blanks the rows of the bar line under the head, so the line is drawn again
    // before the new head goes on top.
    DrawHead(s, k, oldOffset + kAmplitudeTop, 0);
    DrawAmplitudeBarLine(s, k);
    DrawHead(s, k, offset + kAmplitudeTop, colour);
}

void MovePhaseHead(const VoiceEditorState& s, int k, int oldOffset, int offset, int colour) {
    MouseHiddenScope hidden;
    DrawHead(s, k, oldOffset + kPhaseTop, 0);
    DrawPhaseBarLine(s, k);
    DrawHead(s, k, offset + kPhaseTop, colour);
}

// With REALTIME off a drag stays here until the pointer leaves the bars or
// the buttons are released; each step uses one reading of the pointer, its
// position and its buttons together.
bool AmplitudeDrag(VoiceEditorState& s, PointerState p) {
    while (true) {
        // A step that changes nothing ends the loop with false as well; redrawPending then still
        // records an earlier change.
        if (AmplitudeStep(s, p) != DragStep::Changed) return false;
        if (gSettings.RealTimeOff == 0) return true;
        p = ReadPointer();
        if (!AnyButton(p)) return true;
    }
}

bool PhaseDrag(VoiceEditorState& s, PointerState p) {
    while (true) {
        int k = 0;
        if (PhaseStep(s, p, k) != DragStep::Changed) return false;
        // The phase of a silent harmonic does not alter the wave, so even with REALTIME on the
        // drag goes on here without asking for a recomputation until the buttons are up.
        const bool silent = s.bank.amplitudes[k - 1] == 0;
        if (gSettings.RealTimeOff == 0 && !silent) return true;
        p = ReadPointer();
        if (!AnyButton(p)) return true;
    }
}
