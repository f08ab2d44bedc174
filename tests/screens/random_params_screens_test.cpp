// Every screen that draws or edits the parameter set copes with any parameter
// file: seeded random images and a table of hand-picked extremes go through
// the start screen, the voice editor with its panels, keys and operations,
// the envelope widget of each curve, the file dialogs and the previews. Run
// under the sanitizers by the sanitizer build, which is where a read outside
// storage or undefined behaviour shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "audio/preview.h"
#include "params/envelope.h"
#include "params/param_file.h"
#include "params/param_layout.h"
#include "screens/global/start_screen.h"
#include "screens/global/voice_thumbnail.h"
#include "screens/setup/file_dialogs.h"
#include "support/scratch_dir.h"
#include "ui/envelope_editor.h"
#include "screens/voice/envelope_panel.h"
#include "screens/voice/glissando_panel.h"
#include "screens/voice/tremolo_panel.h"
#include "screens/voice/vibrato_panel.h"
#include "voice_editor_support.h"

namespace {

constexpr int kRandomImages = 24;

void SetSignature(InstrumentParams& p) {
    std::memset(p.Signature, 0, sizeof p.Signature);
    const std::size_t len = std::min(std::strlen(kParamSignature), sizeof p.Signature - 1);
    p.Signature[0] = static_cast<std::uint8_t>(len);
    std::memcpy(p.Signature + 1, kParamSignature, len);
}

InstrumentParams RandomImage(std::uint32_t seed) {
    std::mt19937 rng(seed);
    InstrumentParams p;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&p);
    for (std::size_t i = 0; i < sizeof p; ++i) bytes[i] = static_cast<std::uint8_t>(rng() & 0xFF);
    SetSignature(p);
    return p;
}

// The defaults with every voice sounding at full amplitude, the base of the
// hand-picked images.
InstrumentParams LoudDefaults() {
    ClearAllParams();
    InstrumentParams p = gParams;
    std::memset(p.Harmonics, 255, sizeof p.Harmonics);
    std::memset(p.ModHarmonics, 255, sizeof p.ModHarmonics);
    SetSignature(p);
    return p;
}

void SetAllWords(InstrumentParams& p, std::uint16_t w) {
    for (int v = 0; v < kMaxVoices; ++v) {
        p.VoiceDetune[v] = static_cast<std::int16_t>(w);
        p.VoiceAttack[v] = w;
        p.VoiceDecay[v] = w;
        p.VoiceAttackDepth[v] = w;
    }
    p.GlobalAttack = w;
    p.GlobalDecay = w;
    p.GlobalAttackDepth = w;
    p.SoundLength = w;
}

// Point count and loop point of all six curves.
void SetAllCurveHeads(InstrumentParams& p, int count, int loop) {
    std::vector<EnvelopeRef> curves = {SmoothingEnvelope(p), FlangerEnvelope(p), BandWidthEnvelope(p),
                                       ResonanceEnvelope(p)};
    for (int v = 1; v <= kMaxVoices; ++v) {
        curves.push_back(FilterEnvelope(p, v));
        curves.push_back(TransformEnvelope(p, v));
    }
    for (EnvelopeRef& e : curves) {
        e.SetPointCount(count);
        e.SetLoopPoint(loop);
    }
}

void SetModulationBytes(InstrumentParams& p, std::uint8_t b) {
    std::memset(p.VoiceTremolo, b, sizeof p.VoiceTremolo);
    std::memset(p.VoiceVibrato, b, sizeof p.VoiceVibrato);
    std::memset(p.VoiceGlissando, b, sizeof p.VoiceGlissando);
    std::memset(p.GlobalTremolo, b, sizeof p.GlobalTremolo);
    std::memset(p.GlobalVibrato, b, sizeof p.GlobalVibrato);
    std::memset(p.GlobalGlissando, b, sizeof p.GlobalGlissando);
}

struct NamedImage {
    std::string name;
    InstrumentParams image;
};

NamedImage Extreme(const std::string& name, const std::function<void(InstrumentParams&)>& change) {
    NamedImage n{name, LoudDefaults()};
    change(n.image);
    return n;
}

std::vector<NamedImage> ExtremeImages() {
    return {
        Extreme("HarmonicCount 0", [](InstrumentParams& p) { p.HarmonicCount = 0; }),
        Extreme("HarmonicCount 1", [](InstrumentParams& p) { p.HarmonicCount = 1; }),
        Extreme("HarmonicCount 63", [](InstrumentParams& p) { p.HarmonicCount = 63; }),
        Extreme("HarmonicCount 200", [](InstrumentParams& p) { p.HarmonicCount = 200; }),
        Extreme("VoiceCount 7", [](InstrumentParams& p) { p.VoiceCount = 7; }),
        Extreme("VoiceCount 0 and 255 name",
                [](InstrumentParams& p) {
                    p.VoiceCount = 0;
                    std::memset(p.InstrumentName, 255, sizeof p.InstrumentName);
                }),
        Extreme("shapes 255",
                [](InstrumentParams& p) {
                    std::memset(p.VoiceShape, 255, sizeof p.VoiceShape);
                    std::memset(p.ModShape, 255, sizeof p.ModShape);
                    std::memset(p.VoiceShapeParam, 255, sizeof p.VoiceShapeParam);
                }),
        Extreme("shapes 8 and filter types 200",
                [](InstrumentParams& p) {
                    std::memset(p.VoiceShape, 8, sizeof p.VoiceShape);
                    std::memset(p.VoiceFilter, 200, sizeof p.VoiceFilter);
                    std::memset(p.TransformType, 200, sizeof p.TransformType);
                    std::memset(p.TransformScale, 255, sizeof p.TransformScale);
                }),
        Extreme("transform 1 with filter 1",
                [](InstrumentParams& p) {
                    std::memset(p.TransformType, 1, sizeof p.TransformType);
                    for (auto& f : p.VoiceFilter) f[FilterBytes::kShape] = 1;
                }),
        Extreme("PointCount 0", [](InstrumentParams& p) { SetAllCurveHeads(p, 0, 0); }),
        Extreme("PointCount 1 loop 1", [](InstrumentParams& p) { SetAllCurveHeads(p, 1, 1); }),
        Extreme("PointCount 2 loop 200", [](InstrumentParams& p) { SetAllCurveHeads(p, 2, 200); }),
        Extreme("PointCount 255 loop 255", [](InstrumentParams& p) { SetAllCurveHeads(p, 255, 255); }),
        Extreme("Note 255", [](InstrumentParams& p) { p.Note = 255; }),
        Extreme("volumes -128 phases -128",
                [](InstrumentParams& p) {
                    std::memset(p.VoiceVolume, 0x80, sizeof p.VoiceVolume);
                    std::memset(p.Phases, 0x80, sizeof p.Phases);
                    std::memset(p.ModPhases, 0x80, sizeof p.ModPhases);
                }),
        Extreme("modulation bytes 0", [](InstrumentParams& p) { SetModulationBytes(p, 0); }),
        Extreme("modulation bytes 127", [](InstrumentParams& p) { SetModulationBytes(p, 127); }),
        Extreme("modulation bytes 128", [](InstrumentParams& p) { SetModulationBytes(p, 128); }),
        Extreme("modulation bytes 255", [](InstrumentParams& p) { SetModulationBytes(p, 255); }),
        Extreme("words 0", [](InstrumentParams& p) { SetAllWords(p, 0); }),
        Extreme("words 65535", [](InstrumentParams& p) { SetAllWords(p, 65535); }),
        Extreme("words 32768", [](InstrumentParams& p) { SetAllWords(p, 32768); }),
        {"random, VoiceCount 32, HarmonicCount 48", [] {
             InstrumentParams p = RandomImage(4242);
             p.VoiceCount = 32;
             p.HarmonicCount = 48;
             return p;
         }()},
        {"random, VoiceCount 32, HarmonicCount 16", [] {
             InstrumentParams p = RandomImage(4243);
             p.VoiceCount = 32;
             p.HarmonicCount = 16;
             return p;
         }()},
        Extreme("every byte 255", [](InstrumentParams& p) {
            std::memset(&p, 255, sizeof p);
            SetSignature(p);
        }),
        Extreme("every byte 0", [](InstrumentParams& p) {
            std::memset(&p, 0, sizeof p);
            SetSignature(p);
        }),
    };
}

// Every image the tests put through the screens, random ones first.
std::vector<NamedImage> AllImages() {
    std::vector<NamedImage> all;
    for (int n = 0; n < kRandomImages; ++n) {
        const auto seed = static_cast<std::uint32_t>(7919 * n + 11);
        all.push_back({"random seed " + std::to_string(seed), RandomImage(seed)});
    }
    for (NamedImage& e : ExtremeImages()) all.push_back(std::move(e));
    return all;
}

// The centre of a start-screen cell.
int CellX(const VoiceGrid& g, int cell) { return g.X0(cell) + 64; }
int CellY(const VoiceGrid& g, int cell) { return g.Y0(cell) + g.cellHeight / 2; }

// Clicks and right-clicks over every panel of the voice editor, then the
// operations and the keys that open a mode, each left again.
Script EditorScript() {
    Script s;
    // Harmonic bars: left edge, middle, the column past the last harmonic, right-click.
    for (const auto& [x, y] : {std::pair{300, 60}, {305, 175}, {420, 100}, {600, 120}, {626, 90}}) HoldClick(s, x, y);
    HoldClick(s, 330, 100, kRightButton);
    // Phase bars.
    for (const auto& [x, y] : {std::pair{300, 218}, {360, 270}, {610, 246}}) HoldClick(s, x, y);
    HoldClick(s, 340, 240, kRightButton);
    // The pulse parameter slider, then shape icons (pulse, then a shape function, then sine).
    HoldClick(s, 262, 235);
    for (const int shape : {7, 3, 0}) HoldClick(s, 15 + 28 * shape + 10, 235);
    // Glissando time and depth.
    HoldClick(s, 110, 405);
    HoldClick(s, 231, 270);
    HoldClick(s, 231, 300, kRightButton);
    // Envelope decay, attack, double attack depth.
    HoldClick(s, 420, 415);
    HoldClick(s, 470, 440);
    HoldClick(s, 350, 465);
    HoldClick(s, 420, 415, kRightButton);
    // Tremolo rate, depth and phase.
    HoldClick(s, 590, 344);
    HoldClick(s, 600, 374);
    HoldClick(s, 580, 400);
    // Vibrato rate, depth and phase.
    HoldClick(s, 90, 440);
    HoldClick(s, 70, 454);
    HoldClick(s, 60, 468, kRightButton);
    // Smooth, Conv. to Sin., Phase and Phase offset (right), each taken with
    // Enter (a silent voice starts neither, and Enter does nothing in the editor).
    HoldClick(s, 175, 425);
    HoldClick(s, 230, 425);
    HoldClick(s, 228, 211).WaitPasses(kStep).Key(kKeyEnter).WaitPasses(kStep);
    HoldClick(s, 228, 211, kRightButton).WaitPasses(kStep).Key(kKeyEnter).WaitPasses(kStep);
    // Keys: display toggles, smooth, convert, phase shift, full screen view, freehand.
    for (const int key : {'D', 'R', 'R', 'D', 'M', ' '}) s.Key(key).WaitPasses(kStep);
    s.Key('P').WaitPasses(kStep).Key(kKeyEnter).WaitPasses(kStep);
    s.Key('B').WaitPasses(kStep).Key(' ').WaitPasses(kStep);
    s.Key('F').WaitPasses(kStep).Key(kKeyEsc).WaitPasses(kStep);
    // Freehand again: a stroke across the box, taken with Enter.
    s.Key('F').WaitPasses(kStep).MoveTo(40, 60).WaitPasses(kStep).Press().WaitPasses(kStep);
    for (const auto& [x, y] : {std::pair{90, 190}, {150, 45}, {260, 120}}) s.MoveTo(x, y).WaitPasses(kStep);
    s.Release().WaitPasses(kStep).Key(kKeyEnter).WaitPasses(kStep);
    s.ExtendedKey(kScanUp).ExtendedKey(kScanDown).WaitPasses(kStep);
    // Clear last: it empties the bank the other steps work on.
    HoldClick(s, 190, 211);
    return s;
}

// Runs the editor on voice v under the script; it must leave with the final key.
int RunEditorOn(int voice, Script s, int leaveScan) {
    CurrentVoice = static_cast<std::uint16_t>(voice);
    if (leaveScan != 0) {
        s.WaitPasses(kStep).ExtendedKey(leaveScan);
    } else {
        s.WaitPasses(kStep).Key(kKeyEsc);
    }
    ScriptedDisplay run(s);
    const int code = VoiceEditor();
    EXPECT_TRUE(run.Finished());
    return code;
}

// A script for the envelope widget: clicks on the curve (insert, drag of a
// middle point and of both ends), right-click deletes, and the loop buttons.
Script EnvelopeScript(const EnvelopeLayout& layout) {
    const int T = layout.top;
    Script s;
    for (const auto& [col, row] : {std::pair{300, 64}, {150, 20}, {450, 120}, {0, 10}, {600, 100}, {301, 64}}) {
        s.MoveTo(20 + col, T + row).WaitPasses(4).Press().WaitPasses(4);
        s.MoveTo(20 + col + 7, T + row + 5).WaitPasses(4).Release().WaitPasses(4);
    }
    for (const int col : {300, 157, 457}) HoldClick(s, 20 + col, T + 64, kRightButton);
    if (layout.loopRow >= 0) {
        for (int i = 0; i < 3; ++i) HoldClick(s, 160, layout.loopRow + 6);  // down
        for (int i = 0; i < 4; ++i) HoldClick(s, 180, layout.loopRow + 6);  // up
    }
    return s;
}

// Draws the widget over the curve and runs it under the script until the
// script is used up.
void RunEnvelope(EnvelopeRef curve, const EnvelopeLayout& layout) {
    StartGraphics();
    DrawEnvelopeEditor(curve, layout);
    ScriptedDisplay run(EnvelopeScript(layout));
    while (!run.Finished()) {
        const PointerState p = ReadPointer();
        HandleEnvelopeEditor(curve, layout, p);
    }
}

// The curve after the script: no more points than the instance holds, and,
// since the script ends on the up button, a loop point that is OFF or starts
// a loop before the last point, whatever was stored.
void ExpectCurveAfterScript(const EnvelopeRef& curve, const EnvelopeLayout& layout, const std::string& where) {
    EXPECT_LE(curve.Points(), curve.MaxPoints()) << where;
    if (layout.loopRow >= 0 && curve.Points() >= 2) {
        EXPECT_LT(curve.LoopPoint(), curve.Points()) << where;
    }
}

// What the editor script leaves, whatever the image held: the sliders where
// they were left-clicked (a right-click's result depends on the pass its
// release falls on, as the controls read the buttons twice), the bank cleared up to the harmonic count (and nothing
// above it or in another voice touched).
void ExpectEditorScriptApplied(const InstrumentParams& loaded, int voice) {
    const int v = voice - 1;
    const int limit = HarmonicLimit(gParams);
    for (int k = 0; k < kMaxHarmonics; ++k) {
        const int expected = k < limit ? 0 : loaded.Harmonics[v][k];
        ASSERT_EQ(gParams.Harmonics[v][k], expected) << "harmonic " << k + 1;
    }
    for (int other = 0; other < kMaxVoices; ++other) {
        if (other == v) continue;
        ASSERT_EQ(std::memcmp(gParams.Harmonics[other], loaded.Harmonics[other], kMaxHarmonics), 0) << other + 1;
        ASSERT_EQ(std::memcmp(gParams.Phases[other], loaded.Phases[other], kMaxHarmonics), 0) << other + 1;
    }
    EXPECT_EQ(gParams.VoiceShape[v], 0);
    EXPECT_EQ(gParams.VoiceGlissando[v][GlissandoBytes::kDuration], GlissandoTimeForOffset(110 - 16));
    EXPECT_EQ(gParams.VoiceAttack[v], EnvelopeWordForOffset(470 - 286));
    EXPECT_EQ(gParams.VoiceAttackDepth[v], AttackDepthForOffset(350 - 286));
    EXPECT_EQ(gParams.VoiceTremolo[v][TremoloBytes::kRate], TremoloValueForOffset(590 - 550));
    EXPECT_EQ(gParams.VoiceTremolo[v][TremoloBytes::kDepth], TremoloValueForOffset(600 - 550));
    EXPECT_EQ(gParams.VoiceVibrato[v][VibratoBytes::kRate], VibratoValueForOffset(0, 90 - 52));
    EXPECT_EQ(gParams.VoiceVibrato[v][VibratoBytes::kDepth], VibratoValueForOffset(1, 70 - 52));
}

// The bytes a curve owns: its count, its loop point and its points up to the
// instance's maximum, found by writing them all in an empty image.
std::vector<bool> CurveBytes(const std::function<EnvelopeRef(InstrumentParams&)>& ref) {
    InstrumentParams probe;
    std::memset(&probe, 0, sizeof probe);
    EnvelopeRef e = ref(probe);
    e.SetPointCount(255);
    e.SetLoopPoint(255);
    for (int i = 1; i <= e.MaxPoints(); ++i) {
        e.SetLevel(i, 255);
        e.SetTime(i, 0xFFFF);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&probe);
    std::vector<bool> owned(sizeof probe);
    for (std::size_t i = 0; i < sizeof probe; ++i) owned[i] = bytes[i] != 0;
    return owned;
}

// The widget wrote nothing but the curve: not the per-voice switches or the
// cuts that follow a curve in its block, whatever the stored count said.
void ExpectOnlyCurveBytesChanged(const InstrumentParams& before,
                                 const std::function<EnvelopeRef(InstrumentParams&)>& ref, const std::string& where) {
    const std::vector<bool> owned = CurveBytes(ref);
    const auto* was = reinterpret_cast<const std::uint8_t*>(&before);
    const auto* now = reinterpret_cast<const std::uint8_t*>(&gParams);
    int changed = 0;
    for (std::size_t i = 0; i < sizeof before; ++i) {
        if (!owned[i] && was[i] != now[i] && changed++ == 0) ADD_FAILURE() << where << ": byte " << i << " changed";
    }
}

class RandomParamsScreens : public VoiceEditorTest {
protected:
    // Puts the image into the parameter set the way a file of it loads.
    void PutImage(const InstrumentParams& image) {
        ASSERT_TRUE(WriteParamImage(image, ImagePath()));
        ASSERT_TRUE(LoadParams(ImagePath()));
    }
    std::string ImagePath() const { return dir_.Path("image.kvx"); }

private:
    ScratchDir dir_;
};

}  // namespace

TEST_F(RandomParamsScreens, StartScreenDrawsMarksAndOpensAVoiceOfEveryImage) {
    for (const NamedImage& n : AllImages()) {
        PutImage(n.image);
        const VoiceGrid g = GridForVoiceCount(VoiceLimit(gParams));
        const int last = g.Cells() - 1;
        Script s;
        // Hover over a few cells, mark one, clear the marked voice with C, mark
        // again and copy or combine onto another cell.
        for (const int cell : {0, 5, last}) s.MoveTo(CellX(g, cell), CellY(g, cell)).WaitPasses(kStep);
        HoldClick(s, CellX(g, 2), CellY(g, 2), kRightButton);
        s.Key('C').WaitPasses(kStep);
        HoldClick(s, CellX(g, 1), CellY(g, 1), kRightButton);
        HoldClick(s, CellX(g, last), CellY(g, last));
        // A copy returns nothing and draws; the next click then opens the voice.
        HoldClick(s, CellX(g, 3), CellY(g, 3));
        const int voiceCount = gParams.VoiceCount;
        ScriptedDisplay run(s, 400);
        const int code = RunStartScreen();
        EXPECT_GE(code, 0) << n.name;
        EXPECT_LT(code, 3 * VoiceLimit(gParams)) << n.name;
        EXPECT_EQ(gParams.HarmonicCount, n.image.HarmonicCount) << n.name << ": stored as read";
        EXPECT_EQ(gParams.VoiceCount, voiceCount) << n.name;
    }
}

TEST_F(RandomParamsScreens, VoiceEditorPanelsOperationsAndKeysOnEveryImage) {
    const Script script = EditorScript();
    int n = 0;
    for (const NamedImage& image : AllImages()) {
        PutImage(image.image);
        gSettings.RealDraw = static_cast<std::uint8_t>(n & 1);
        gSettings.RealTimeOff = static_cast<std::uint8_t>((n >> 1) & 1);
        const int count = VoiceLimit(gParams);
        const int voice = 1 + (n * 7) % count;
        SCOPED_TRACE(image.name + ", voice " + std::to_string(voice));
        const InstrumentParams loaded = gParams;
        EXPECT_EQ(RunEditorOn(voice, script, 0), 0);
        ExpectEditorScriptApplied(loaded, voice);
        // The arrow keys step to the neighbours, round the ends.
        EXPECT_EQ(RunEditorOn(1, Script(), kScanLeft), count);
        EXPECT_EQ(RunEditorOn(count, Script(), kScanRight), 1);
        // The panels left the stored counts as they were.
        EXPECT_EQ(gParams.HarmonicCount, image.image.HarmonicCount);
        ++n;
    }
}

TEST_F(RandomParamsScreens, EnvelopeWidgetEditsEveryCurveOfEveryImage) {
    struct Curve {
        const char* name;
        std::function<EnvelopeRef(InstrumentParams&)> ref;
        const EnvelopeLayout* layout;
    };
    const Curve curves[] = {
        {"smoothing", [](InstrumentParams& p) { return SmoothingEnvelope(p); }, &kSmoothingEnvelopeLayout},
        {"flanger", [](InstrumentParams& p) { return FlangerEnvelope(p); }, &kFlangerEnvelopeLayout},
        {"filter 32", [](InstrumentParams& p) { return FilterEnvelope(p, 32); }, &kFilterEnvelopeLayout},
        {"transform 1", [](InstrumentParams& p) { return TransformEnvelope(p, 1); }, &kTransformEnvelopeLayout},
        {"band width", [](InstrumentParams& p) { return BandWidthEnvelope(p); }, &kBandWidthEnvelopeLayout},
        {"resonance", [](InstrumentParams& p) { return ResonanceEnvelope(p); }, &kResonanceEnvelopeLayout},
    };
    for (const NamedImage& n : AllImages()) {
        PutImage(n.image);
        for (const Curve& c : curves) {
            const std::string where = n.name + ", " + c.name;
            const InstrumentParams before = gParams;
            RunEnvelope(c.ref(gParams), *c.layout);
            ExpectCurveAfterScript(c.ref(gParams), *c.layout, where);
            ExpectOnlyCurveBytesChanged(before, c.ref, where);
        }
    }
}

TEST_F(RandomParamsScreens, LoadAndSaveDialogsTakeEveryImage) {
    for (const NamedImage& n : AllImages()) {
        PutImage(n.image);
        const InstrumentParams loaded = gParams;
        ClearAllParams();
        const std::string typed = ImagePath().substr(0, ImagePath().size() - 4);
        Script load;
        load.WaitPasses(5).Text(typed).Key(kKeyEnter).WaitPasses(300).Key(kKeyEnter).WaitPasses(300);
        {
            ScriptedDisplay run(load);
            LoadParamsDialog();
        }
        EXPECT_EQ(std::memcmp(&gParams, &loaded, sizeof gParams), 0) << n.name << ": loaded as a file loads";
        // The save dialog shows the stored name in its field; Esc leaves both fields.
        Script save;
        save.WaitPasses(5).Key(kKeyEsc).WaitPasses(300).Key(kKeyEsc).WaitPasses(300);
        {
            ScriptedDisplay run(save);
            SaveParamsDialog();
        }
    }
}

TEST_F(RandomParamsScreens, PreviewsOfEveryImageRestoreTheSet) {
    // A progress that cancels after a few blocks keeps long sounds short.
    struct ShortBuild : BuildProgress {
        int blocks = 0;
        void Block(long, long) override { ++blocks; }
        bool CancelRequested() override { return blocks >= 8; }
    };
    const auto escAtOnce = [] { return true; };  // stop playing at once
    // Each preview writes and syncs its sample file: the hand-picked images and a
    // third of the random ones keep the test quick.
    std::vector<NamedImage> images = ExtremeImages();
    for (int n = 0; n < kRandomImages; n += 3) images.push_back({"random " + std::to_string(n), RandomImage(n + 1u)});
    for (const NamedImage& n : images) {
        PutImage(n.image);
        ScriptedDisplay virtualClock(Script(), 1000000);
        const int voice = VoiceLimit(gParams);
        const InstrumentParams loaded = gParams;
        ShortBuild voiceBuild;
        const BuildResult r = VoicePreview(voice, voiceBuild, escAtOnce);
        EXPECT_FALSE(r.error) << n.name;
        EXPECT_EQ(std::memcmp(&gParams, &loaded, sizeof gParams), 0) << n.name << ": the set comes back";
        ShortBuild whole;
        EXPECT_FALSE(InstrumentPreview(whole, escAtOnce).error) << n.name;
    }
}

// A stored loop point equal to the point count names no loop start: the end
// line is drawn alone, and the step buttons leave the lines as they say (no
// end line once OFF, an end line while a loop is set).
TEST_F(RandomParamsScreens, LoopPointAtThePointCountKeepsTheLoopLinesRight) {
    const EnvelopeLayout& layout = kSmoothingEnvelopeLayout;
    const int endLineY = layout.top + 64;  // away from the markers at level 0
    for (const bool up : {true, false}) {
        ClearAllParams();
        EnvelopeRef curve = SmoothingEnvelope(gParams);
        curve.SetPointCount(3);
        for (int i = 1; i <= 3; ++i) {
            curve.SetLevel(i, 0);
            curve.SetTime(i, i == 1 ? 0 : 100);
        }
        curve.SetLoopPoint(3);
        StartGraphics();
        DrawEnvelopeEditor(curve, layout);
        EXPECT_EQ(GetPixel(620, endLineY), 11) << "the end line of a loop that is on";
        Script s;
        HoldClick(s, up ? 180 : 160, layout.loopRow + 6);
        ScriptedDisplay run(s);
        while (!run.Finished()) {
            const PointerState p = ReadPointer();
            HandleEnvelopeEditor(curve, layout, p);
        }
        EXPECT_EQ(curve.LoopPoint(), up ? 0 : 2);
        EXPECT_EQ(GetPixel(620, endLineY), up ? 0 : 11) << (up ? "OFF: no end line" : "loop 2: the end line");
    }
}
