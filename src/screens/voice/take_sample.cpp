/*
 * Shows a raw sample file as an overview strip, a window of samples, the marked portion repeated
 * and that portion's spectrum, and on Enter stores the portion's harmonics in a voice. gKept
 * carries the name, format, position and markers from one visit to the next, while the screen
 * object owns the open file and the window's samples. After a change of name, format or position
 * the window must be read again before the views are drawn, which EnterName and MoveWindow do.
 * Poll serves the markers first, then an unfinished spectrum, then the keys.
 */
#include "screens/voice/take_sample.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "screens/voice/raw_sample.h"
#include "params/instrument_params.h"
#include "params/settings.h"
#include "platform/key_codes.h"
#include "platform/pointer.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/screen_runner.h"
#include "ui/text_field.h"

namespace {

// One sample per column of the window view, and also the number of columns in the overview strip.
constexpr int kWindowSamples = 600;
// Lies outside the columns 0 to 600 that a marker can take.
constexpr int kUnset = 32767;
constexpr int kStep = 127;
constexpr int kOverviewBlock = 128;
constexpr int kSpectrumBars = 64;
// The take-sample keys are explained with the voice editor's second page.
constexpr int kHelpTopic = 5;

// The name field: 70 characters, typed as they are.
constexpr TextFieldKind kSampleNameField{70, 14, true};

// What the screen keeps between visits for the whole run.
struct KeptState {
    std::string name;
    RawFormat format;
    std::int64_t position = 0;
    int overviewColumn = 0;
    int start = kUnset;
    int end = kUnset;
    // The size of the file that the position and markers belong to; OpenFile compares it with the
    // file just opened.
    std::uint64_t lastSize = 0;
};

KeptState gKept;

// The view's row of a 16-bit value; top is the row of the most negative.
int ViewRow(int top, int value) { return top + (value / 256 + 128) / 3; }

// count samples from column x0 on, as lines with REALDRAW on, else as dots;
// the colour changes with every period of samples.
template <class SampleAt>
void DrawTrace(int x0, int top, int count, int period, int colourA, int colourB, SampleAt sampleAt) {
    int lastY = 0;
    for (int i = 0; i < count; ++i) {
        const int y = ViewRow(top, sampleAt(i));
        // With a period of 100, columns 0 to 99 take colourA, 100 to 199 take colourB, and so on
        // in turn.
        const int colour = (i / period) % 2 == 0 ? colourA : colourB;
        // The first sample has no predecessor to join, so it is a dot in either mode.
        if (gSettings.RealDraw != 0 && i > 0) {
            LineInColour(x0 + i - 1, lastY, x0 + i, y, colour);
        } else {
            PutPixel(x0 + i, y, colour);
        }
        lastY = y;
    }
}

class TakeSampleScreen : public PolledScreen {
public:
    TakeSampleScreen(int voice, int bank) : voice_(voice), bank_(bank) {}

    void FullRedraw() override;
    PassResult Poll(const PassInput& in) override;
    int HelpTopic() const override { return kHelpTopic; }
    // Esc is ignored while a mouse button is down, so it cannot end the visit in the middle of a
    // marker drag.
    PassResult OnEscape() override { return MouseAnyButton() ? PassResult::Stay() : PassResult::Leave(0); }
    PassResult OnEnter() override;
    void OnLeave() override { file_.Close(); }

private:
    void OpenFile();
    void EnterName();
    void ReadWindow();
    void DrawName();
    void DrawOverview();
    void XorPositionMarker();
    void DrawWindowView();
    void DrawPortion();
    void DrawViews();
    // Draws the spectrum unless the pointer moves first; false when it did.
    bool DrawSpectrum(const PointerState& at);
    bool MoveMarkers(const PointerState& p);
    void MoveWindow(std::int64_t to);
    int WindowSample(int i) const { return window_[static_cast<std::size_t>(i)]; }
    bool MarkersSet() const { return gKept.start != kUnset && gKept.end != kUnset; }

    int voice_;
    int bank_;
    RawSampleFile file_;
    // The window's 600 samples and the one after it (the end marker may sit
    // on column 600).
    std::vector<std::int16_t> window_ = std::vector<std::int16_t>(kWindowSamples + 1, 0);
    bool askedForName_ = false;
    bool spectrumPending_ = false;
};

void TakeSampleScreen::FullRedraw() {
    BeginScreenRedraw("Take sample from RAW file", 220);
    DrawFrame(26, 36, 601, 51, 9);
    DrawFrame(14, 59, 616, 93, 9);
    DrawFrame(14, 99, 616, 185, 9);
    DrawFrame(14, 199, 416, 285, 9);
    DrawFrame(418, 199, 616, 285, 9);
    SmallText(20, 300, "KEYS:", 11);
    SmallText(20, 320, "O - Open a file         D - Turns on/off the 'REALDRAW'", 11);
    SmallText(20, 330, "B - 8/16 bits     I - Little/big edian     S - Signed/Unsigned", 11);
    SmallText(20, 340, "Lefr/Right arrows - Move left/right        ESC - escape", 11);
    SmallText(20, 360, "                ENTER - TAKE SAMPLE", 11);
    SmallText(20, 390, "Use the mouse to set the portion of sample from the shape signal view.", 11);
    SmallText(20, 400, "This feature will be documented in next versions.", 11);
    DrawName();
    // OnLeave closes the file, so a new visit opens the kept name here; later redraws of the same
    // visit find it open.
    if (!file_.IsOpen()) OpenFile();
    ReadWindow();
    DrawViews();
    ShowMouse();
}

void TakeSampleScreen::DrawName() {
    FillBox(27, 37, 600, 50, 0);
    SetTextStyle(DefaultFont, HorizDir, 1);
    for (std::size_t i = 0; i < gKept.name.size(); ++i) {
        TextInColour(30 + 8 * static_cast<int>(i), 40, gKept.name.substr(i, 1), 14);
    }
}

void TakeSampleScreen::OpenFile() {
    file_.Close();
    if (gKept.name.empty() || !file_.Open(gKept.name)) return;
    // A file of the same size keeps the position and markers. Otherwise both markers go to column
    // 0, which counts as set: the portion then has length 0 until one of them is moved.
    if (file_.Size() != gKept.lastSize) {
        gKept.position = 0;
        gKept.overviewColumn = 0;
        gKept.start = 0;
        gKept.end = 0;
        gKept.lastSize = file_.Size();
    }
}

void TakeSampleScreen::EnterName() {
    gKept.name = TextField(30, 40, gKept.name, kSampleNameField);
    MouseHiddenScope hidden;
    // This also wipes part of the name's frame, so the frame and the name are drawn again after
    // it.
    FillBox(22, 32, 429, 55, 0);
    DrawFrame(26, 36, 601, 51, 9);
    DrawName();
    OpenFile();
    ReadWindow();
    DrawViews();
}

void TakeSampleScreen::ReadWindow() {
    // The window may not start so late that it runs past the end: 1000 samples allow positions 0
    // to 400, and a file shorter than the window is held at 0. The sample count halves when the
    // format goes to 16 bits, so a format change can pull the position back too.
    const std::int64_t last = std::max<std::int64_t>(0, file_.SampleCount(gKept.format) - kWindowSamples);
    gKept.position = std::clamp<std::int64_t>(gKept.position, 0, last);
    window_ = file_.ReadSamples(gKept.format, gKept.position, kWindowSamples + 1);
}

// The strip over the whole file: the largest sample of a block at each of
// the 600 columns, in XOR mode, and the marker of the window's position.
void TakeSampleScreen::DrawOverview() {
    FillBox(15, 60, 615, 92, 0);
    if (!file_.IsOpen()) return;
    const std::int64_t total = file_.SampleCount(gKept.format);
    SetWriteMode(XorPut);
    for (int q = 0; q < kWindowSamples; ++q) {
        // Each column looks at 128 samples from its own starting point. With 60000 samples the
        // columns start 100 apart and the blocks overlap; above 76800 samples (600 x 128) some
        // samples between blocks are not looked at.
        const std::int64_t at = total * q / kWindowSamples;
        // The largest magnitude, 128, gives 16, so the line covers rows 60 to 92, the full height
        // of the strip.
        const int half = file_.PeakMagnitude(gKept.format, at, kOverviewBlock) * 32 / 256;
        LineInColour(15 + q, 76 - half, 15 + q, 76 + half, 2);
    }
    SetWriteMode(CopyPut);
    // The sample position scaled to the strip's columns: 15000 of 60000 samples gives column 150.
    // An empty file has no scale, so it uses column 0.
    gKept.overviewColumn = total > 0 ? static_cast<int>(gKept.position * kWindowSamples / total) : 0;
    XorPositionMarker();
}

// XOR keeps the marker visible across the bars. Copy mode is restored because the views drawn next
// rely on it.
void TakeSampleScreen::XorPositionMarker() {
    SetWriteMode(XorPut);
    LineInColour(15 + gKept.overviewColumn, 61, 15 + gKept.overviewColumn, 91, 12);
    SetWriteMode(CopyPut);
}

void TakeSampleScreen::DrawWindowView() {
    FillBox(15, 100, 615, 184, 0);
    if (!file_.IsOpen()) return;
    DrawTrace(15, 100, kWindowSamples, kWindowSamples, 10, 10, [this](int i) { return WindowSample(i); });
    if (gKept.start != kUnset) LineInColour(15 + gKept.start, 101, 15 + gKept.start, 184, 12);
    if (gKept.end != kUnset) LineInColour(15 + gKept.end, 101, 15 + gKept.end, 184, 11);
}

// The portion repeated over 400 columns, each repetition in the other
// colour when drawn as lines.
void TakeSampleScreen::DrawPortion() {
    FillBox(15, 200, 415, 284, 0);
    if (!file_.IsOpen() || !MarkersSet()) return;
    const int a = std::min(gKept.start, gKept.end);
    // At least 1, because the length is used as a divisor for the colour and for the repetition;
    // coinciding markers show one sample as a flat line.
    const int length = std::max(std::abs(gKept.end - gKept.start), 1);
    // The sample under the right-hand marker is not drawn, as it starts the next period: markers
    // at 100 and 160 repeat samples 100 to 159.
    DrawTrace(15, 200, 400, length, 10, gSettings.RealDraw != 0 ? 3 : 10,
              [this, a, length](int i) { return WindowSample(a + i % length); });
}

bool TakeSampleScreen::DrawSpectrum(const PointerState& at) {
    const int a = std::min(gKept.start, gKept.end), b = std::max(gKept.start, gKept.end);
    // Markers less than 4 columns apart give a count of 0 or -1; then no sums are made and only
    // the empty bar columns are drawn.
    const int count = MarkersSet() ? std::min(kSpectrumBars, PortionHarmonicLimit(b - a, kSpectrumBars)) : 0;
    std::vector<double> magnitude(static_cast<std::size_t>(std::max(count, 0)), 0);
    double largest = 0;
    for (int k = 1; k <= count; ++k) {
        // Dragging stays fluid: a moving pointer stops the sums, and the
        // bars are drawn on a later pass.
        const PointerState now = ReadPointer();
        if (now.x != at.x || now.y != at.y) return false;
        magnitude[static_cast<std::size_t>(k - 1)] = PortionSums(window_, a, b, k).Magnitude();
        largest = std::max(largest, magnitude[static_cast<std::size_t>(k - 1)]);
    }
    // Nothing is drawn until all sums are finished, so an interrupted call leaves the previous
    // bars on the screen.
    MouseHiddenScope hidden;
    for (int k = 1; k <= kSpectrumBars; ++k) LineInColour(3 * k + 419, 282, 3 * k + 419, 202, 1);
    // Still true: a silent portion has no bars to come, and false would make Poll try again on
    // every pass.
    if (largest <= 0) return true;
    for (int k = 1; k <= count; ++k) {
        // The strongest harmonic is 80 rows high, which fills its column from 282 up to 202.
        const int h = static_cast<int>(magnitude[static_cast<std::size_t>(k - 1)] / largest * 80);
        if (h > 1) LineInColour(3 * k + 419, 282, 3 * k + 419, 282 - h, 14);
    }
    return true;
}

void TakeSampleScreen::DrawViews() {
    MouseHiddenScope hidden;
    DrawOverview();
    DrawWindowView();
    DrawPortion();
    // A pointer that moves during the sums leaves the spectrum pending, and Poll takes it up
    // again.
    spectrumPending_ = !DrawSpectrum(PeekPointer());
}

// The window view takes the markers: the left button moves the nearer one,
// the right button moves the whole portion.
bool TakeSampleScreen::MoveMarkers(const PointerState& p) {
    if (!AnyButton(p) || p.x < 15 || p.x > 615 || p.y < 100 || p.y > 185) return false;
    const int column = p.x - 15;
    int& start = gKept.start;
    int& end = gKept.end;
    if (LeftButton(p)) {
        // An unset marker is set first; of two, the nearer moves (the end
        // one when the pointer is right of both and they coincide).
        const bool moveStart = start == kUnset ||
                               (end != kUnset && std::abs(column - start) < std::abs(column - end)) ||
                               (end != kUnset && start == end && column < start);
        int& moving = moveStart ? start : end;
        const int other = moveStart ? end : start;
        // A left drag keeps the markers at least 3 columns apart: with the other one at 100,
        // columns 98 to 102 are refused. An unchanged column also returns false, so that holding
        // the button still does not redraw the views.
        if (moving == column || (other != kUnset && std::abs(column - other) <= 2)) return false;
        moving = column;
    } else if (RightButton(p)) {
        if (start == column) return false;
        if (end != kUnset) {
            // The end moves as far as the start: markers 100 and 160 with the pointer at column
            // 130 become 130 and 190. If the end would leave 0 to 600, neither moves. With no
            // start set, the value goes unused and only the start is placed.
            const int moved = end + (column - start);
            if (start != kUnset && (moved > kWindowSamples || moved < 0)) return false;
            if (start != kUnset) end = moved;
        }
        start = column;
    } else {
        return false;
    }
    return true;
}

// The markers are window columns, not file positions, so they stay where they are and mark other
// samples after a move. A call with the current position serves to read the window again after a
// format change.
void TakeSampleScreen::MoveWindow(std::int64_t to) {
    gKept.position = std::max<std::int64_t>(to, 0);
    ReadWindow();
    DrawViews();
}

PassResult TakeSampleScreen::Poll(const PassInput& in) {
    if (!askedForName_) {
        // Set before the name is asked for, so that a name left empty does not bring the question
        // back on the next pass.
        askedForName_ = true;
        if (gKept.name.empty()) {
            EnterName();
            return PassResult::Stay();
        }
    }
    if (MoveMarkers(in.pointer)) {
        MouseHiddenScope hidden;
        DrawWindowView();
        DrawPortion();
        spectrumPending_ = !DrawSpectrum(in.pointer);
    } else if (spectrumPending_) {
        // The sums start again from harmonic 1, measured against the pointer of this pass.
        spectrumPending_ = !DrawSpectrum(in.pointer);
    }
    if (in.key.extended) {
        if (in.key.code == kScanRight) MoveWindow(gKept.position + kStep);
        if (in.key.code == kScanLeft) MoveWindow(gKept.position - kStep);
        // Leaves before the switch, so that the scan code of an extended key is not taken for a
        // letter.
        return PassResult::Stay();
    }
    switch (in.key.code) {
        case 'O': EnterName(); break;
        // The samples stay the same, so the views are redrawn without reading the window again.
        // The flag lives in the shared settings, not in gKept.
        case 'D': gSettings.RealDraw = gSettings.RealDraw != 0 ? 0 : 1; DrawViews(); break;
        case 'B': gKept.format.sixteenBit = !gKept.format.sixteenBit; MoveWindow(gKept.position); break;
        case 'I': gKept.format.littleEndian = !gKept.format.littleEndian; MoveWindow(gKept.position); break;
        case 'S': gKept.format.isSigned = !gKept.format.isSigned; MoveWindow(gKept.position); break;
        default: break;
    }
    return PassResult::Stay();
}

PassResult TakeSampleScreen::OnEnter() {
    if (MouseAnyButton()) return PassResult::Stay();
    const int v = voice_ - 1;
    const bool carrier = bank_ == 0;
    std::uint8_t* amplitudes = carrier ? gParams.Harmonics[v] : gParams.ModHarmonics[v];
    std::int8_t* phases = carrier ? gParams.Phases[v] : gParams.ModPhases[v];
    (carrier ? gParams.VoiceShape : gParams.ModShape)[v] = 0;
    const int count = std::clamp<int>(gParams.HarmonicCount, 1, kMaxHarmonics);
    TakenHarmonics taken;
    // Without an open file or with a marker unset, taken stays all 0, and Enter then clears the
    // harmonics in use.
    if (file_.IsOpen() && MarkersSet()) taken = TakeHarmonics(window_, gKept.start, gKept.end, count);
    // Only the harmonics in use are written; entries above the current count keep their old
    // values.
    for (int k = 0; k < count; ++k) {
        amplitudes[k] = taken.amplitudes[static_cast<std::size_t>(k)];
        phases[k] = taken.phases[static_cast<std::size_t>(k)];
    }
    return PassResult::Leave(0);
}

}  // namespace

void TakeSample(int voice, int bank) {
    // Voices count from 1, and OnEnter uses voice - 1 as an array index, so a number out of range
    // opens no screen.
    if (voice < 1 || voice > kMaxVoices) return;
    TakeSampleScreen screen(voice, bank);
    RunScreen(screen);
}

void ResetTakeSample() { gKept = KeptState{}; }
