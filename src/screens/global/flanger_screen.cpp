/*
 * Shows and edits the flanger's bytes in gParams, and turns stored values into the text beside
 * each slider. The units' grid is driven by a table of columns, each giving its track, its
 * pixel-to-value function, its first byte and its readout, and painting and polling both walk that
 * table. A moved slider writes its byte first, and the readout is then drawn from the stored byte.
 * Values are edited in place, so leaving the screen has nothing to commit or undo.
 */
#include "screens/global/flanger_screen.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "params/envelope.h"
#include "params/instrument_params.h"
#include "params/param_layout.h"
#include "platform/clock.h"
#include "screens/voice/rate_text.h"
#include "synth/rounding.h"
#include "ui/choice_list.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/envelope_editor.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/screen_loop.h"
#include "ui/screen_runner.h"

namespace {

constexpr int kOnOffX = 338;
constexpr int kHelpTopic = 10;
constexpr int kUnits = FlangerBytes::kUnits;
constexpr int kOriginalDepth = FlangerBytes::kOriginalDepth;
constexpr int kUnitDepth = FlangerBytes::kUnitDepths;  // unit i's bytes at base + i - 1
constexpr int kDelay1 = FlangerBytes::kDelays1;
constexpr int kDelay2 = FlangerBytes::kDelays2;
constexpr int kRate = FlangerBytes::kRates;
constexpr int kPhase = FlangerBytes::kPhases;
constexpr int kEnvDepth = FlangerBytes::kEnvelopeDepth;
constexpr int kKind = FlangerBytes::kKind;
constexpr int kFeedback = FlangerBytes::kFeedback;

std::uint8_t* F() { return gParams.FlangerParams; }
// The same byte seen as a signed number, so 0xFF reads as -1. It is a reference so that a slider
// can write through it.
std::int8_t& Signed(int byte) { return reinterpret_cast<std::int8_t&>(F()[byte]); }
// Any non-zero kind is the chorus, as the renderer reads it (a file may hold 2..255).
bool Chorus() { return F()[kKind] != 0; }

// Rows lie 15 pixels apart, from 80 for unit 1 to 185 for unit 8.
int UnitRow(int unit) { return 15 * unit + 65; }

// Slider columns: a track of the width from x0, the pointer's offset p
// accepted from x0 + firstOffset to x0 + lastOffset.
struct Track {
    int x0, width, firstOffset, lastOffset;
    bool isSigned;  // offsets stand for -128..127, with the centre tick and a zero colour
    int zeroColour;
};

// The caller supplies the way from offset to value; the way back, used to place the thumb, is
// derived here from the track's width and sign.
SliderSpec MakeSlider(const Track& t, int row, int top, int bottom, int defaultOffset,
                      std::function<int(int)> valueAt) {
    SliderSpec s;
    s.x0 = t.x0;
    s.width = t.width;
    s.y = row;
    s.top = top;
    s.bottom = bottom;
    s.left = t.x0 + t.firstOffset;
    s.right = t.x0 + t.lastOffset;
    s.defaultOffset = defaultOffset;
    s.centreTick = t.isSigned;
    s.offColour = t.zeroColour;
    s.valueAt = std::move(valueAt);
    // Copied so that the lambdas hold the number itself and not a reference to t, which may be a
    // temporary.
    const double width = t.width;
    if (t.isSigned) {
        // On a 96-pixel track -128 lands at 0, 0 at 48 and 127 at 96.
        s.offsetOf = [width](int v) { return RoundToInt((v + 128) / 255.0 * width); };
    } else {
        s.offsetOf = [width](int v) { return RoundToInt(v / 255.0 * width); };
    }
    return s;
}

// p / width x 255 - 128: the depths outside the units' table.
std::function<int(int)> OffsetDepth(double width) {
    // On a width of 96, offset 0 gives -128, 24 gives -64 and 96 gives 127.
    return [width](int p) { return RoundToInt(p / width * 255.0 - 128.0); };
}
// (p - centre) / width x 255: the units' signed sliders.
std::function<int(int)> CentredValue(double width) {
    // The centre gives exactly 0: on a width of 96, offset 48 is 0, 24 is -64 and 95 is 125.
    return [width](int p) { return RoundToInt((p - width / 2.0) / width * 255.0); };
}
// p / width x 255.
std::function<int(int)> PlainValue(double width) {
    // On a width of 64, offset 11 gives 44 and offset 63 gives 251.
    return [width](int p) { return RoundToInt(p / width * 255.0); };
}

// The default offset of 96 is the right end, a value of 127 that reads as 100%.
const SliderSpec kOriginalDepthSlider =
    MakeSlider({10, 96, 0, 96, true, 3}, 50, 45, 55, 96, OffsetDepth(96));
const SliderSpec kEnvDepthSlider = MakeSlider({210, 96, 0, 96, true, 3}, 225, 220, 230, 48, OffsetDepth(96));
// Offsets start at 1 here, where the mapping gives -125, so the track does not produce -128.
const SliderSpec kFeedbackSlider = MakeSlider({450, 96, 1, 96, true, 3}, 46, 41, 51, 48, OffsetDepth(96));

// One column of the units' table: its slider track, its first byte, and
// the readout written for a value at (x, y).
struct UnitColumn {
    Track track;
    int defaultOffset;
    std::function<int(int)> valueAt;
    int byte;
    int readoutX;
    std::function<void(int unit)> drawReadout;
};

// Wipes the previous readout, starting one pixel to the left, since new text is drawn over
// whatever is there.
void DrawReadoutBar(int x, int y, int right, int bottom) { FillBox(x - 1, y, x + right, y + bottom, 1); }

void DrawPercent(int x, int y, int value) {
    MouseHiddenScope hidden;
    DrawReadoutBar(x, y, 32, 11);
    // Zero, which reads as OFF, gets a colour of its own.
    SmallText(x, y, FlangerPercentText(value), value == 0 ? 10 : 11);
}

void DrawUnitReadout(int x, int y, int right, const std::string& text) {
    MouseHiddenScope hidden;
    DrawReadoutBar(x, y, right, 12);
    SmallText(x, y, text, 11);
}

// The only readout that depends on the effect kind. It has a name because Poll redraws it for all
// units when the kind changes.
void DrawDelay1Readout(int unit) {
    DrawUnitReadout(234, UnitRow(unit) - 5, 28, FlangerDelayText(F()[kDelay1 + unit - 1], Chorus()));
}

const std::vector<UnitColumn>& UnitColumns() {
    // Built at the first call and shared from then on. The order of the entries is the order in
    // which columns are painted and polled.
    static const std::vector<UnitColumn> columns = {
        {{20, 96, 0, 95, true, 2}, 48, CentredValue(96), kUnitDepth, 121,
         [](int u) { DrawPercent(121, UnitRow(u) - 5, Signed(kUnitDepth + u - 1)); }},
        {{165, 64, 0, 63, false, 10}, 0, PlainValue(64), kDelay1, 234, DrawDelay1Readout},
        {{275, 64, 0, 63, false, 10}, 11, PlainValue(64), kDelay2, 344,
         [](int u) { DrawUnitReadout(344, UnitRow(u) - 5, 28, FlangerDelayText(F()[kDelay2 + u - 1], false)); }},
        {{385, 80, 0, 79, false, 10}, 20, PlainValue(80), kRate, 470,
         [](int u) { DrawUnitReadout(470, UnitRow(u) - 5, 46, FlangerRateText(F()[kRate + u - 1])); }},
        {{530, 64, 0, 63, true, 2}, 32, CentredValue(64), kPhase, 599,
         [](int u) { DrawUnitReadout(599, UnitRow(u) - 5, 29, FlangerPhaseText(Signed(kPhase + u - 1))); }},
    };
    return columns;
}

// The slider of a column for unit 1..8: its thumbs on rows r - 5..r + 5,
// presses taken on the unit's 15-row band of 76..190.
SliderSpec UnitSlider(const UnitColumn& c, int unit) {
    // Bands follow one another without overlap, so a press belongs to one unit: unit 1 takes 76 to
    // 90. Unit 8 starts at 181 and would end at 195, so it is cut at 190.
    const int top = 76 + 15 * (unit - 1);
    return MakeSlider(c.track, UnitRow(unit), top, std::min(top + 14, 190), c.defaultOffset, c.valueAt);
}

int StoredValue(const UnitColumn& c, int unit) {
    const int byte = c.byte + unit - 1;
    // The column decides how a byte is read: 200 is 200 in a plain column but -56 in a signed one.
    return c.track.isSigned ? Signed(byte) : F()[byte];
}

// The position in the list doubles as the stored kind: 0 for flange, 1 for chorus.
const ChoiceListSpec kKindList = EffectSelector(378, 30, "Flange", "Chorus");

class Flanger final : public PolledScreen {
public:
    void FullRedraw() override {
        BeginScreenRedraw("Flanger", 280);
        DrawOnOffWord(kOnOffX, F()[FlangerBytes::kOn] != 0);
        DrawExitButton(260, 46);
        SmallText(10, 29, "Original depth", 11);
        DrawSlider(kOriginalDepthSlider, Signed(kOriginalDepth));
        DrawPercent(111, 45, Signed(kOriginalDepth));
        DrawType();
        DrawUnitsTable();
        DrawEnvelopeEditor(FlangerEnvelope(gParams), kFlangerEnvelopeLayout);
        SmallText(210, 204, "Env. depth", 11);
        DrawSlider(kEnvDepthSlider, Signed(kEnvDepth));
        DrawPercent(311, 220, Signed(kEnvDepth));
        SmallText(336, 35, "Effect:", 11);
        DrawChoiceList(kKindList, Chorus() ? 1 : 0);
        SmallText(450, 25, "Feedback", 11);
        DrawSlider(kFeedbackSlider, Signed(kFeedback));
        DrawPercent(551, 41, Signed(kFeedback));
        EndScreenRedraw(hot_, titleHot_, -1);
    }

    PassResult Poll(const PassInput& in) override {
        const PointerState& p = in.pointer;
        if (Slider(kOriginalDepthSlider, p, Signed(kOriginalDepth))) DrawPercent(111, 45, Signed(kOriginalDepth));
        PollUnits(p);
        HandleEnvelopeEditor(FlangerEnvelope(gParams), kFlangerEnvelopeLayout, p);
        if (Slider(kEnvDepthSlider, p, Signed(kEnvDepth))) DrawPercent(311, 220, Signed(kEnvDepth));
        // The list works on a local copy, because a stored kind of 2 to 255 is shown as 1. The
        // byte itself is rewritten only when the list reports a choice.
        int kind = Chorus() ? 1 : 0;
        if (ChoiceList(kKindList, p, kind)) {
            F()[kKind] = static_cast<std::uint8_t>(kind);
            // The kind changes the scale of delay 1, so the same bytes now read differently.
            for (int u = 1; u <= kUnits; ++u) DrawDelay1Readout(u);
        }
        if (Slider(kFeedbackSlider, p, Signed(kFeedback))) DrawPercent(551, 41, Signed(kFeedback));
        if (ExitButton(p, 260, 46, hot_)) return PassResult::Leave(0);
        if (in.key.Is('F')) {
            ToggleEffect();
            Delay(50);
        }
        if (in.key.Is('T')) {
            F()[FlangerBytes::kSineWave] = F()[FlangerBytes::kSineWave] != 0 ? 0 : 1;
            DrawType();
            Delay(50);
        }
        if (TitleBarToggle(p, titleHot_)) {
            ToggleEffect();
            // Holding the button over the title would otherwise toggle the effect again on later
            // passes.
            WaitForButtonsUp();
        }
        return PassResult::Stay();
    }

    int HelpTopic() const override { return kHelpTopic; }

private:
    static void ToggleEffect() {
        F()[FlangerBytes::kOn] = F()[FlangerBytes::kOn] != 0 ? 0 : 1;
        DrawOnOffWord(kOnOffX, F()[FlangerBytes::kOn] != 0);
    }

    static void DrawType() {
        MouseHiddenScope hidden;
        // The two type texts differ in length, so the area is cleared before either is drawn.
        FillBox(146, 42, 244, 56, 1);
        SetTextStyle(DefaultFont, HorizDir, 1);
        TextInColour(150, 47, F()[FlangerBytes::kSineWave] != 0 ? "Type - SINE" : "Type - TRNG.", 10);
        // The text style is shared drawing state; the small font is put back for what is drawn
        // next.
        SetTextStyle(SmallFont, HorizDir, 4);
    }

    static void DrawUnitsTable() {
        SmallText(7, 60, "No.", 11);
        SmallText(50, 60, "Depths", 11);
        SmallText(185, 60, "Delay 1 (ms)", 11);
        SmallText(295, 60, "Delay 2 (ms)", 11);
        SmallText(415, 60, "Rate (freq.)", 11);
        SmallText(540, 60, "Phase (deg.)", 11);
        DrawFrame(3, 58, 636, 195, 1);
        for (const int x : {158, 268, 378, 522}) DrawFrame(x, 58, x, 195, 1);
        DrawFrame(3, 72, 636, 72, 1);
        for (int u = 1; u <= kUnits; ++u) {
            // DrawNumber3 takes no font argument, so the style is set again for each row.
            SetTextStyle(SmallFont, HorizDir, 4);
            DrawNumber3(-2, UnitRow(u) - 5, u, 11);
            for (const UnitColumn& c : UnitColumns()) {
                DrawSlider(UnitSlider(c, u), StoredValue(c, u));
                c.drawReadout(u);
            }
        }
    }

    static void PollUnits(const PointerState& p) {
        for (const UnitColumn& c : UnitColumns())
            for (int u = 1; u <= kUnits; ++u) {
                const SliderSpec s = UnitSlider(c, u);
                const int byte = c.byte + u - 1;
                // The two calls differ in the type of the reference, so a signed column is written
                // as a signed byte and a plain one as an unsigned byte.
                const bool changed = c.track.isSigned ? Slider(s, p, Signed(byte)).changed
                                                      : Slider(s, p, F()[byte]).changed;
                if (changed) c.drawReadout(u);
            }
    }

    HotControl hot_;
    bool titleHot_ = false;
};

}  // namespace

// The result is five characters wide, so readouts line up: 64 gives "  50%" and -5 gives "-  4%".
// Scaling by 127 makes the top value 100%, but -128 would come out as -101%, hence its own case.
std::string FlangerPercentText(int value) {
    if (value == -128) return "-100%";
    const int p = RoundToInt(value / 127.0 * 100.0);
    if (p == 0) return "  OFF";
    const int magnitude = std::abs(p);
    std::string text = p < 0 ? "-" : " ";
    if (magnitude < 100) text += ' ';
    if (magnitude < 10) text += ' ';
    text += std::to_string(magnitude);
    text += '%';
    return text;
}

// The byte spans 0 to 7 ms, or 0 to 70 ms on the chorus scale: 128 stands for about 3.5 or 35
// before formatting.
std::string FlangerDelayText(int value, bool chorusScale) {
    return TruncatedRateText(value / 255.0 * (chorusScale ? 70.0 : 7.0));
}

std::string FlangerRateText(int value) {
    // Adding one keeps the lowest rate above zero: 0 stands for about 0.008 Hz, 127 for 1 Hz and
    // 255 for 2 Hz.
    std::string text = TruncatedRateText((value + 1) / 256.0 * 2.0);
    text += " Hz";
    return text;
}

std::string FlangerPhaseText(int value) {
    // Dividing by 128 lets -128 reach a full 180 degrees, while 127 rounds to 179. The number is
    // padded to three places, so 64 gives 90 after two spaces.
    const int d = RoundToInt(std::abs(value) / 128.0 * 180.0);
    std::string text = value < 0 ? "-" : " ";
    if (d < 100) text += ' ';
    if (d < 10) text += ' ';
    text += std::to_string(d);
    // One raw byte, so the string is not valid UTF-8 and must go to a font that draws single
    // bytes.
    text += '\xF8';
    return text;
}

void FlangerScreen() {
    Flanger screen;
    RunScreen(screen);
}
