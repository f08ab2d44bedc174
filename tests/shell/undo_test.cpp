// Undo and redo through the real screens: a drag is one step, steps undo and
// redo in order, a new edit drops the redo branch, a clear and a load undo
// to the previous instrument byte for byte, the text field keeps its keys,
// and an undo that takes away the edited voice leaves the editor safely.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "screens/screen_test_support.h"
#include "screens/screen_state.h"
#include "screens/voice/editor_state.h"
#include "screens/voice/filter_setup.h"
#include "screens/voice/harmonic_panels.h"
#include "screens/voice/transform_screen.h"
#include "screens/voice/voice_editor.h"
#include "shell/screen_dispatch.h"
#include "support/scratch_dir.h"
#include "ui/drawing.h"
#include "ui/mouse.h"
#include "ui/undo_history.h"

namespace {

constexpr int kHold = 40;
// Passes a typed text takes to be read: each key costs a read and a delay.
constexpr int kTyping = 400;

class UndoTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gSettings.RealTimeOff = 0;
        CurrentVoice = 1;
    }

    static int Column(int k) {
        VoiceEditorState st;
        ResetEditorState(st, 1);
        return HarmonicColumn(st.bars, k);
    }

    // A click on harmonic k's bar at a row.
    static Script& SetHarmonic(Script& s, int k, int row) {
        return s.MoveTo(Column(k), row).WaitPasses(kHold).Press().WaitPasses(kHold).Release().WaitPasses(kHold);
    }

    static Script& Undo(Script& s) { return s.Key(kKeyCtrlZ).WaitPasses(kHold); }
    static Script& Redo(Script& s) { return s.Key(kKeyCtrlY).WaitPasses(kHold); }

    static void RunVoiceEditor(Script& s) {
        s.Key(kKeyEsc);
        ScriptedDisplay run(s);
        VoiceEditor();
        EXPECT_TRUE(run.Finished());
    }

    static std::vector<int> Amplitudes(int count) {
        std::vector<int> a;
        for (int k = 1; k <= count; ++k) a.push_back(gParams.Harmonics[0][k - 1]);
        return a;
    }
};

bool Same(const InstrumentParams& a, const InstrumentParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(UndoHistory, StepsBackAndForthAndDropsTheRedoBranch) {
    UndoHistory h;
    InstrumentParams p = DefaultParams();
    EXPECT_FALSE(h.Undo(p));  // the start: nothing to undo
    for (int i = 1; i <= 3; ++i) {
        p.Harmonics[0][0] = static_cast<std::uint8_t>(i);
        h.Note(p);
        h.Note(p);  // the same set again is no step
    }
    EXPECT_EQ(h.Steps(), 4u);
    ASSERT_TRUE(h.Undo(p));
    EXPECT_EQ(p.Harmonics[0][0], 2);
    ASSERT_TRUE(h.Undo(p));
    EXPECT_EQ(p.Harmonics[0][0], 1);
    ASSERT_TRUE(h.Redo(p));
    EXPECT_EQ(p.Harmonics[0][0], 2);
    p.Harmonics[0][0] = 9;  // a new edit, not yet noted: undo comes back to it first
    ASSERT_TRUE(h.Undo(p));
    EXPECT_EQ(p.Harmonics[0][0], 2);
    EXPECT_TRUE(h.Redo(p));
    EXPECT_EQ(p.Harmonics[0][0], 9);
    EXPECT_FALSE(h.Redo(p));  // the branch to 3 is gone
    for (std::size_t i = 0; i < UndoHistory::kMaxSteps + 10; ++i) {
        p.Harmonics[1][0] = static_cast<std::uint8_t>(i);
        p.Harmonics[1][1] = static_cast<std::uint8_t>(i >> 8);
        h.Note(p);
    }
    EXPECT_EQ(h.Steps(), UndoHistory::kMaxSteps);
}

TEST(UndoHistory, ANewNameIsNoStepAndKeepsTheRedoBranch) {
    UndoHistory h;
    InstrumentParams p = DefaultParams();
    const int before = p.Harmonics[0][0];
    h.Note(p);
    p.Harmonics[0][0] = 7;
    h.Note(p);
    ASSERT_TRUE(h.Undo(p));
    SetInstrumentName(p, "Saved");  // what a save does to the set
    h.Note(p);
    EXPECT_EQ(h.Steps(), 2u);
    ASSERT_TRUE(h.Redo(p));
    EXPECT_EQ(p.Harmonics[0][0], 7);
    EXPECT_EQ(InstrumentNameText(p), "Saved");
    ASSERT_TRUE(h.Undo(p));
    EXPECT_EQ(p.Harmonics[0][0], before);
    EXPECT_EQ(InstrumentNameText(p), "Saved");
}

TEST_F(UndoTest, ADragAcrossHarmonicsIsOneStep) {
    Script s;
    s.WaitPasses(kHold).MoveTo(Column(1), 100).Press().WaitPasses(kHold);
    for (int k = 1; k <= 16; ++k) s.MoveTo(Column(k), 100).WaitPasses(kHold);
    s.Release().WaitPasses(kHold);
    std::vector<int> dragged;
    s.Call([&] { dragged = Amplitudes(16); });
    Undo(s);
    std::vector<int> undone;
    s.Call([&] { undone = Amplitudes(16); });
    Redo(s);
    const std::vector<int> before = Amplitudes(16);
    RunVoiceEditor(s);
    EXPECT_EQ(undone, before);
    EXPECT_NE(dragged, before);
    EXPECT_EQ(Amplitudes(16), dragged);
    for (int a : dragged) EXPECT_EQ(a, dragged[0]);  // the whole drag set one level
}

TEST_F(UndoTest, FiveEditsUndoAndRedoInOrderAndANewEditDropsTheRedoBranch) {
    const std::vector<int> start = Amplitudes(5);
    std::vector<std::vector<int>> seen;
    Script s;
    s.WaitPasses(kHold);
    for (int k = 1; k <= 5; ++k) SetHarmonic(s, k, 60 + 10 * k);
    const auto note = [&] { seen.push_back(Amplitudes(5)); };
    s.Call(note);
    for (int i = 0; i < 5; ++i) Undo(s).Call(note);
    for (int i = 0; i < 5; ++i) Redo(s).Call(note);
    for (int i = 0; i < 2; ++i) Undo(s);
    SetHarmonic(s, 1, 150);  // a new edit after two undos
    Redo(s).Call(note);      // nothing to redo: the set stays
    RunVoiceEditor(s);
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen[5], start);
    for (int i = 0; i < 5; ++i) {
        // Undo i + 1 leaves harmonics 1..4 - i edited.
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(seen[1 + i][k], k < 4 - i ? seen[0][k] : start[k]) << "undo " << i + 1 << " harmonic " << k + 1;
        }
    }
    EXPECT_EQ(seen[10], seen[0]);  // all five redone
    EXPECT_EQ(seen[11][3], start[3]);
    EXPECT_EQ(seen[11][4], start[4]);
    EXPECT_NE(seen[11][0], seen[0][0]);
}

TEST_F(UndoTest, AClearAndALoadUndoToThePreviousInstrument) {
    ScratchDir dir;
    // The instrument the user had: voice 2 sounding.
    for (int k = 1; k <= 8; ++k) gParams.Harmonics[1][k - 1] = static_cast<std::uint8_t>(30 * k);
    const InstrumentParams before = gParams;
    InstrumentParams other = DefaultParams();
    other.Harmonics[5][0] = 99;
    ASSERT_TRUE(WriteParamImage(other, dir.Path("other.kvx")));

    // "Clear Prms." and Ok, then Ctrl+Z on the start screen.
    InstrumentParams cleared{};
    InstrumentParams undone{};
    Script s;
    s.WaitPasses(kHold);
    s.MoveTo(460, 449).WaitPasses(kHold).Press().WaitPasses(kHold).Release().WaitPasses(kHold);
    s.Key(kKeyEnter).WaitPasses(kHold * 4).Call([&] { cleared = gParams; });
    Undo(s).Call([&] { undone = gParams; });
    // "Load param." with the other file, then Ctrl+Z.
    InstrumentParams loaded{};
    InstrumentParams unloaded{};
    s.MoveTo(386, 466).WaitPasses(kHold).Press().WaitPasses(kHold).Release().WaitPasses(kHold * 2);
    s.Text(dir.Path("other")).Key(kKeyEnter).WaitPasses(kTyping);
    s.Key(kKeyEnter).WaitPasses(kHold * 4).Call([&] { loaded = gParams; });  // "Load params.?" answered Ok
    Undo(s).Call([&] { unloaded = gParams; });
    s.Key('q').WaitPasses(kHold).Key(kKeyEnter);
    ScriptedDisplay run(s, 20000);
    RunMainLoop(ProgramScreens());
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(cleared.Harmonics[1][0], 0) << "the clear happened";
    EXPECT_TRUE(Same(undone, before));
    EXPECT_EQ(loaded.Harmonics[5][0], 99) << "the load happened";
    EXPECT_TRUE(Same(unloaded, before));
}

// Edit, Ctrl+Z, save, Ctrl+Y: the save wrote the name into the set, which is
// no edit, so the redo brings the edit back, under the saved name.
TEST_F(UndoTest, ASaveBetweenUndoAndRedoKeepsTheRedo) {
    ScratchDir dir;
    for (int k = 1; k <= 8; ++k) gParams.Harmonics[1][k - 1] = static_cast<std::uint8_t>(30 * k);
    InstrumentParams redone{};
    Script s;
    s.WaitPasses(kHold);
    s.MoveTo(460, 449).WaitPasses(kHold).Press().WaitPasses(kHold).Release().WaitPasses(kHold);
    s.Key(kKeyEnter).WaitPasses(kHold * 4);  // "Clear Prms." and Ok: the edit
    Undo(s);
    s.MoveTo(386, 449).WaitPasses(kHold).Press().WaitPasses(kHold).Release().WaitPasses(kHold * 2);
    s.Text("Kept").Key(kKeyEnter).WaitPasses(kTyping);
    s.Text(dir.Path("kept")).Key(kKeyEnter).WaitPasses(kTyping);
    Redo(s).Call([&] { redone = gParams; });
    s.Key('q').WaitPasses(kHold).Key(kKeyEnter);
    ScriptedDisplay run(s, 20000);
    RunMainLoop(ProgramScreens());
    EXPECT_TRUE(run.Finished());
    InstrumentParams saved{};
    ASSERT_TRUE(ReadParamImage(dir.Path("kept.kvx"), saved));
    EXPECT_EQ(saved.Harmonics[1][0], 30) << "the save wrote the undone state";
    EXPECT_EQ(redone.Harmonics[1][0], 0) << "the redo brought the clear back";
    EXPECT_EQ(InstrumentNameText(redone), "Kept");
}

TEST_F(UndoTest, CtrlZInTheSaveDialogsTextFieldUndoesNothing) {
    ScratchDir dir;
    gParams.Harmonics[3][0] = 77;
    Script s;
    s.WaitPasses(kHold);
    // "Save param.": the name field gets Ctrl+Z among its keys.
    s.MoveTo(386, 449).WaitPasses(kHold).Press().WaitPasses(kHold).Release().WaitPasses(kHold * 2);
    s.Text("Kept").Key(kKeyCtrlZ).Key(kKeyEnter).WaitPasses(kTyping);  // the instrument's name
    s.Text(dir.Path("kept")).Key(kKeyCtrlZ).Key(kKeyEnter).WaitPasses(kTyping);  // the file's
    s.Key('q').WaitPasses(kHold).Key(kKeyEnter);
    ScriptedDisplay run(s, 20000);
    RunMainLoop(ProgramScreens());
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(gParams.Harmonics[3][0], 77);
    InstrumentParams written{};
    ASSERT_TRUE(ReadParamImage(dir.Path("kept.kvx"), written));
    EXPECT_EQ(written.Harmonics[3][0], 77);
}

TEST_F(UndoTest, UndoingTheVoiceCountWhileVoiceTwentyIsOpenLeavesTheEditor) {
    // The set had 16 voices; while a screen was open the voice count became
    // 32 (as the setup screen sets it), and the pass of a key ended that
    // gesture, so the runner took it as a step.
    Script s;
    s.WaitPasses(kHold).Call([] {
        gParams.VoiceCount = 32;
        SetVoiceGridFromCount();
    });
    s.Key('x').WaitPasses(kHold).Key(kKeyEsc);
    {
        ScriptedDisplay run(s);
        VoiceEditor();
    }
    ASSERT_EQ(gParams.VoiceCount, 32);

    CurrentVoice = 20;
    Script u;
    u.WaitPasses(kHold).Key(kKeyCtrlZ);
    int code = -1;
    {
        ScriptedDisplay run(u);
        code = VoiceEditor();
        EXPECT_TRUE(run.Finished());
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(gParams.VoiceCount, 16);
    EXPECT_EQ(VoiceLimit(gParams), 16);
}

TEST_F(UndoTest, UndoingTheVoiceCountLeavesTheVoiceLevelScreensOfAVoiceThatIsGone) {
    // The voice count becomes 32 (a step), then the filter setup and the
    // transform screen of voice 20 are open when Ctrl+Z takes it back.
    for (const bool filter : {true, false}) {
        ClearAllParams();
        Script s;
        s.WaitPasses(kHold).Call([] {
            gParams.VoiceCount = 32;
            SetVoiceGridFromCount();
        });
        s.Key('x').WaitPasses(kHold).Key(kKeyEsc);
        {
            ScriptedDisplay run(s);
            VoiceEditor();
        }
        ASSERT_EQ(gParams.VoiceCount, 32);
        Script u;
        u.WaitPasses(kHold).Key(kKeyCtrlZ);
        ScriptedDisplay run(u);
        if (filter) {
            EXPECT_EQ(FilterSetupScreen(20), 0);
        } else {
            TransformScreen(20);
        }
        EXPECT_TRUE(run.Finished()) << (filter ? "filter setup" : "transform");
        EXPECT_EQ(gParams.VoiceCount, 16);
    }
}
