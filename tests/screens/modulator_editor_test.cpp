// The modulator-voice editor: the voice editor on a voice's modulator bank,
// with its own title, phase title, icon colours, freehand hint and keys, and
// without the carrier editor's buttons, panels, voice stepping and full view.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/screen_probe.h"
#include "ui/screen_runner.h"
#include "voice_editor_support.h"

namespace {

// Drives the modulator editor with scripted keys and clicks, and checks its pixels and the first
// voice's modulator bank. The fixture loads a known bank before each test, and tests queue their
// input and checks in a Script that RunModulator plays to the end. Checks queued with Call run
// while the editor is on screen, so the locals they capture by reference must outlive that run.
// Statements between the queuing lines run at once, before the editor opens.
int gHelpTopic = -1;
// Returns without drawing, so a snapshot taken after F1 shows only what the editor itself left on
// screen.
void RecordHelp(int topic) { gHelpTopic = topic; }

class ModulatorEditorTest : public VoiceEditorTest {
protected:
    void SetUp() override {
        VoiceEditorTest::SetUp();
        // Gives harmonics 1 to 4 the falling amplitudes 240, 120, 80 and 60.
        for (int k = 1; k <= 4; ++k) gParams.ModHarmonics[0][k - 1] = static_cast<std::uint8_t>(240 / k);
        gParams.ModShape[0] = 2;
        MakeSounding(1, 3);
        gHelpTopic = -1;
    }
    void TearDown() override {
        SetHelpViewer(nullptr);
        VoiceEditorTest::TearDown();
    }

    // Appends the Esc that leaves the editor, so a script must first close any mode it opened. A
    // key that ended the editor early would leave steps unplayed and fail the Finished check.
    static int RunModulator(Script s) {
        s.WaitPasses(kStep).Key(kKeyEsc);
        ScriptedDisplay run(s);
        const int code = RunVoiceEditor(kModulatorEditor);
        EXPECT_TRUE(run.Finished());
        return code;
    }
    // Copies the whole bank up to kMaxHarmonics, so a change above the harmonics on screen is
    // noticed too.
    static std::vector<std::uint8_t> ModBank() {
        return {gParams.ModHarmonics[0], gParams.ModHarmonics[0] + kMaxHarmonics};
    }
    static std::vector<std::uint8_t> CarrierBank() {
        return {gParams.Harmonics[0], gParams.Harmonics[0] + kMaxHarmonics};
    }
    // The ink of the vertical title of the phase panel (16 harmonics).
    static std::vector<std::uint8_t> PhaseTitle() {
        std::vector<std::uint8_t> r;
        // With 16 harmonics the strip covers x 613 to 625, read row by row; another harmonic count
        // would need another offset.
        for (int y = 205; y <= 300; ++y)
            for (int x = 16 * 20 + 293; x <= 16 * 20 + 293 + 12; ++x) r.push_back(static_cast<std::uint8_t>(GetPixel(x, y)));
        return r;
    }
};

TEST_F(ModulatorEditorTest, LooksLikeTheVoiceEditorWithItsOwnTitlesAndColours) {
    std::vector<std::uint8_t> carrierTitle;
    {
        Script s;
        s.WaitPasses(kStep).Call([&] { carrierTitle = PhaseTitle(); });
        RunEditor(s);
    }
    Script s;
    s.WaitPasses(kStep).Call([&] {
        EXPECT_FALSE(InkIn(250, 8, 360, 15).Empty());        // "Mod. voice no."
        EXPECT_TRUE(AllInkIs(250, 8, 360, 15, 11));
        EXPECT_TRUE(AllInkIs(363, 8, 380, 15, 10));         // " 1"
        EXPECT_NE(PhaseTitle(), carrierTitle);               // "fmphases"
        for (int shape = 0; shape < 8; ++shape) {
            // Icons sit 28 pixels apart: shape 2, stored by SetUp, has left = 70 and is sampled
            // from x 71 to 91, the only one expected in colour 14.
            const int left = 28 * shape + 14;
            const Ink icon = InkIn(left + 1, 225, left + 21, 245);
            EXPECT_FALSE(icon.Empty()) << "shape " << shape;
            EXPECT_TRUE(AllInkIs(left + 1, 225, left + 21, 245, shape == 2 ? 14 : 7)) << "shape " << shape;
        }
        EXPECT_TRUE(InkIn(178, 205, 210, 218).Empty());      // no "Clear" button
        EXPECT_TRUE(InkIn(466, 447, 625, 475).Empty());      // no "Filter"/"Setup" or "Transf. "
        EXPECT_FALSE(InkIn(13, 257, 49, 271).Empty());       // Exit at (15,260)
        EXPECT_EQ(GetPixel(16, 23), 9);                      // "Preview" at (18,23)
        CheckShot("modulator-editor");
    });
    RunModulator(s);
}

TEST_F(ModulatorEditorTest, EditsOnlyTheModulatorBank) {
    const std::vector<std::uint8_t> carrier = CarrierBank();
    Script s;
    s.Key('C').WaitPasses(kStep);
    // Bars are 20 pixels wide, so x = 405 falls in the sixth; C has emptied the bank, so the other
    // harmonics must stay 0.
    HoldClick(s, 305 + 20 * 5, 50);  // harmonic 6 at full amplitude
    RunModulator(s);
    EXPECT_EQ(CarrierBank(), carrier);
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(gParams.ModHarmonics[0][k - 1], k == 6 ? 255 : 0) << "harmonic " << k;
}

TEST_F(ModulatorEditorTest, NoVoiceSteppingAndNoFullScreenView) {
    // In the carrier editor these keys leave with a neighbour's voice number; here the code must
    // be 0 and the final Esc still has to be reached.
    for (const int scan : {kScanLeft, kScanRight}) {
        Script s;
        s.WaitPasses(kStep).ExtendedKey(scan);
        EXPECT_EQ(RunModulator(s), 0);
    }
    std::vector<std::uint8_t> before;
    Script s;
    s.WaitPasses(kStep).Call([&] { before = Snapshot(); }).Key('B').WaitPasses(kStep).Call([&] {
        EXPECT_EQ(Snapshot(), before);
    });
    EXPECT_EQ(RunModulator(s), 0);
}

TEST_F(ModulatorEditorTest, FreehandShowsTheHintAndLeavesTheTestToneAlone) {
    TestWaveform atStart{};
    Script s;
    s.Key('F').WaitPasses(kStep).Call([&] {
        atStart = CurrentTestWaveform();
        EXPECT_FALSE(InkIn(72, 22, 300, 37).Empty());
        EXPECT_TRUE(AllInkIs(72, 22, 300, 37, 14));  // the hint, no OK or Cancel frames
        // Remains of the earlier picture would push the ink count past 256.
        EXPECT_LE(InkIn(15, 40, 271, 200).count, 256);  // the box was cleared: one curve of pixels
    });
    DragHorizontally(s, 60, 40, 200, kLeftButton, 4);
    s.Call([&] { EXPECT_EQ(CurrentTestWaveform(), atStart); });
    s.Key(kKeyEnter).WaitPasses(kStep);
    // Read while the script is still being built, so this is the bank before the drawing, although
    // Enter is already queued.
    const std::vector<std::uint8_t> before = ModBank();
    RunModulator(s);
    EXPECT_NE(ModBank(), before);
    EXPECT_EQ(gParams.ModShape[0], 0);
}

TEST_F(ModulatorEditorTest, FreehandKeys) {
    const struct {
        int key;
        bool changes, smooths;
    } cases[] = {{kKeyEsc, false, false}, {kKeyEnter, true, false}, {'I', true, true}};
    std::vector<std::uint8_t> accepted;
    for (const auto& c : cases) {
        SetUp();
        const std::vector<std::uint8_t> before = ModBank();
        Script s;
        s.Key('F').WaitPasses(kStep);
        DragHorizontally(s, 60, 40, 200, kLeftButton, 4);
        s.Key(c.key).WaitPasses(kStep);
        RunModulator(s);
        EXPECT_EQ(ModBank() != before, c.changes) << "key " << c.key;
        if (c.key == kKeyEnter) accepted = ModBank();
        if (c.smooths) {
            // Smoothing weakens the higher harmonics of the accepted drawing.
            EXPECT_NE(ModBank(), accepted);
            // Index 15 is harmonic 16; equality is allowed because an amplitude already at 0
            // cannot fall.
            EXPECT_LE(gParams.ModHarmonics[0][15], accepted[15]);
        }
    }
}

TEST_F(ModulatorEditorTest, FreehandHelpReturnsToTheDrawing) {
    SetHelpViewer(RecordHelp);
    Script s;
    s.Key('F').WaitPasses(kStep);
    DragHorizontally(s, 60, 40, 120, kLeftButton, 4);
    std::vector<std::uint8_t> drawn;
    s.Call([&] { drawn = Snapshot(); });
    s.ExtendedKey(kScanF1).WaitPasses(kStep).Call([&] {
        EXPECT_EQ(gHelpTopic, 13);
        EXPECT_EQ(Snapshot(), drawn);  // the editor, the mode and the drawing as they were
    });
    // This Esc drops the drawing and the one added by RunModulator leaves the editor, so the bank
    // must match its state before the run.
    s.Key(kKeyEsc).WaitPasses(kStep);
    const std::vector<std::uint8_t> before = ModBank();
    RunModulator(s);
    EXPECT_EQ(ModBank(), before);
}

}  // namespace
