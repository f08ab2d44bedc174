// The save, load and clear dialogs with typed names: the ".kvx first" rule,
// the overwrite question, the save error, both separators, and shots of
// every dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "params/param_file.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "screen_test_support.h"
#include "screens/setup/file_dialogs.h"
#include "support/scratch_dir.h"
#include "ui/screen_probe.h"

namespace {

constexpr int kEnter = kKeyEnter;
// Passes a typed text takes to be read: each key costs a read and a delay.
constexpr int kTyping = 300;

// Types into one field and ends it with finalKey. The wait afterwards lets the field read the
// whole text, so the next step, another Answer or a Call, meets what this answer opened.
Script& Answer(Script& s, const std::string& text, int finalKey = kEnter) {
    return s.WaitPasses(5).Text(text).Key(finalKey).WaitPasses(kTyping);
}

// ASSERT macros cannot be used in a function that returns a value, so an unreadable file is
// reported here and the caller's checks still run.
InstrumentParams ReadBack(const std::string& path) {
    InstrumentParams p{};
    EXPECT_TRUE(ReadParamImage(path, p)) << path;
    return p;
}

bool ErrorShown() { return !InkIn(5, 205, 600, 220).Empty(); }

// The dialogs are given names relative to a scratch directory made current,
// so that their pictures show the same names on every run.
class FileDialogsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::filesystem::current_path(dir.Path());
    }
    // Runs before the members are destroyed, so the process has left the scratch directory by the
    // time dir goes. The old path was taken at construction, before SetUp changed it.
    void TearDown() override { std::filesystem::current_path(before_); }

    ScratchDir dir;
    static std::string Path(const std::string& name) { return name; }

private:
    std::filesystem::path before_ = std::filesystem::current_path();
};

}  // namespace

TEST_F(FileDialogsTest, SaveAddsTheExtensionOnlyWhenTheNameHasNone) {
    struct Case {
        std::string typed;
        std::string written;
    } cases[] = {{"choir", "choir.kvx"}, {"choir.kvx", "choir.kvx"}, {"CHOIR.KVX", "CHOIR.KVX"}};
    for (const Case& c : cases) {
        // Each case needs its own directory: the first leaves choir.kvx, and typing that name in
        // the second would otherwise raise the overwrite question, which the script does not
        // answer.
        ScratchDir d;
        // The name field opens with this name and typing appends to it, which gives "Choir 4".
        // Setting it again keeps the additions of earlier cases from piling up.
        SetInstrumentName(gParams, "Choir");
        Script s;
        Answer(s, " 4");
        Answer(s, d.Path(c.typed));
        ScriptedDisplay run(s);
        SaveParamsDialog();
        EXPECT_TRUE(FileExists(d.Path(c.written))) << c.typed;
        EXPECT_FALSE(FileExists(d.Path(c.written + ".kvx"))) << c.typed;
        if (c.typed != c.written) {
            EXPECT_FALSE(FileExists(d.Path(c.typed)));
        }
        EXPECT_EQ(InstrumentNameText(ReadBack(d.Path(c.written))), "Choir 4");
        EXPECT_FALSE(ErrorShown()) << c.typed;
    }
    EXPECT_EQ(SaveNameCandidates("a"), (std::vector<std::string>{"a.kvx", "a"}));
    EXPECT_EQ(SaveNameCandidates("a.Kvx"), (std::vector<std::string>{"a.Kvx"}));
}

TEST_F(FileDialogsTest, OverwriteQuestionGuardsAnExistingFile) {
    SetInstrumentName(gParams, "Old");
    ASSERT_TRUE(SaveParams(Path("choir.kvx")));
    const auto before = ReadFileOfSize(Path("choir.kvx"), {});
    // Changed after the save, so that memory and file differ and an overwrite would show.
    gParams.Harmonics[5][5] = 77;
    {
        Script s;
        Answer(s, "New");
        Answer(s, Path("choir"));
        s.Call([] {
            EXPECT_EQ(GetPixel(425, 120 + 105), 8);  // "Overwrite File ?" at 120
            CheckShot("dialog-overwrite");
        });
        s.Key(kKeyEsc);
        ScriptedDisplay run(s);
        SaveParamsDialog();
    }
    EXPECT_EQ(ReadFileOfSize(Path("choir.kvx"), {}), before);
    // Declining takes the typed addition back, which is why the second round saves "OldNew" and
    // not "OldNewNew".
    EXPECT_EQ(InstrumentNameText(gParams), "Old");
    {
        Script s;
        Answer(s, "New");
        Answer(s, Path("choir"));
        s.WaitPasses(10);
        HoldClick(s, 250, 185);  // "Ok"
        ScriptedDisplay run(s);
        SaveParamsDialog();
    }
    const InstrumentParams saved = ReadBack(Path("choir.kvx"));
    EXPECT_EQ(InstrumentNameText(saved), "OldNew");
    EXPECT_EQ(saved.Harmonics[5][5], 77);
}

TEST_F(FileDialogsTest, EscInTheNameFieldSavesAnEmptyNameAndAnEmptyFileNameSavesNothing) {
    SetInstrumentName(gParams, "Pre-filled");
    {
        Script s;
        // Esc here empties the pre-filled name and the dialog goes on to the file name; it does
        // not leave the dialog.
        Answer(s, "", kKeyEsc);
        Answer(s, Path("empty"));
        ScriptedDisplay run(s);
        SaveParamsDialog();
    }
    EXPECT_EQ(InstrumentNameText(ReadBack(Path("empty.kvx"))), "");
    SetInstrumentName(gParams, "Kept");
    {
        Script s;
        Answer(s, "Other");
        Answer(s, "");
        ScriptedDisplay run(s);
        SaveParamsDialog();
    }
    EXPECT_EQ(InstrumentNameText(gParams), "Kept");
}

TEST_F(FileDialogsTest, FailedSaveReportsAndWaitsForAKeyAndTheOldFileStays) {
    SetInstrumentName(gParams, "Before");
    Script s;
    Answer(s, "After");
    // The directory does not exist and the dialog must not create it, so the write fails.
    Answer(s, Path("missing/choir"));
    s.Call([] {
        EXPECT_TRUE(ErrorShown());
        EXPECT_TRUE(AllInkIs(5, 205, 600, 220, 14));
        CheckShot("dialog-save-error");
    });
    // The long wait comes before the key so that a dialog which returned at once would leave the
    // script unfinished.
    s.WaitPasses(50).Key('x');
    ScriptedDisplay run(s);
    SaveParamsDialog();
    EXPECT_TRUE(run.Finished());  // it waited for the key after the message
    // Unlike a declined overwrite or an empty file name, a failed save keeps the typed name in
    // memory.
    EXPECT_EQ(InstrumentNameText(gParams), "BeforeAfter");
    EXPECT_FALSE(FileExists(Path("missing")));
}

TEST_F(FileDialogsTest, BothSeparatorsAreAccepted) {
    std::string backslashed = Path("sub\\choir");
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    ASSERT_TRUE(MakeDirectory(Path("sub")));
    Script s;
    Answer(s, "");
    Answer(s, backslashed);
    ScriptedDisplay run(s);
    SaveParamsDialog();
    EXPECT_TRUE(FileExists(Path("sub/choir.kvx")));
}

TEST_F(FileDialogsTest, LoadTriesTheExtensionFirstAndAsksFirst) {
    // Each file carries its own value, so the value loaded tells which one was read. Typing
    // "choir" must give 11 from choir.kvx; 22 would mean that the bare name was tried first.
    gParams.Harmonics[0][1] = 11;
    ASSERT_TRUE(SaveParams(Path("choir.kvx")));
    gParams.Harmonics[0][1] = 22;
    ASSERT_TRUE(SaveParams(Path("choir")));
    gParams.Harmonics[0][1] = 33;
    ASSERT_TRUE(SaveParams(Path("bare")));
    gParams.Harmonics[0][1] = 0;
    const struct {
        std::string typed;
        bool ok;
        int expected;
    } cases[] = {{"choir", true, 11}, {"bare", true, 33}, {"choir", false, 0}, {"nothing", true, 0}};
    for (const auto& c : cases) {
        // Zeroed so that the previous case's value cannot pass for a load. Esc and a name without
        // a file must both leave the 0.
        gParams.Harmonics[0][1] = 0;
        Script s;
        Answer(s, Path(c.typed));
        s.Call([&] {
            EXPECT_EQ(GetPixel(425, 100 + 105), 8);  // "Load params.?" at 100
            CheckShot("dialog-load-" + c.typed);
        });
        s.Key(c.ok ? kKeyEnter : kKeyEsc);
        ScriptedDisplay run(s);
        LoadParamsDialog();
        EXPECT_EQ(gParams.Harmonics[0][1], c.expected) << c.typed;
    }
    // An empty name asks nothing.
    ScriptedDisplay run(Script().Key(kKeyEnter));
    LoadParamsDialog();
    EXPECT_TRUE(run.Finished());
    // The pixel that the question colours, row 100 + 105, is still background.
    EXPECT_EQ(GetPixel(425, 205), 0);
}

TEST_F(FileDialogsTest, ClearAsksAndOnlyOkClears) {
    gParams.Harmonics[4][0] = 9;
    {
        Script s;
        s.Call([] {
            EXPECT_EQ(GetPixel(425, 180 + 105), 8);
            CheckShot("dialog-clear");
        });
        s.Key(kKeyEsc);
        ScriptedDisplay run(s);
        ClearParamsDialog();
    }
    EXPECT_EQ(gParams.Harmonics[4][0], 9);
    // Enter accepts the question just as a click on Ok does.
    ScriptedDisplay run(Script().Key(kKeyEnter));
    ClearParamsDialog();
    EXPECT_EQ(gParams.Harmonics[4][0], 0);
}

TEST_F(FileDialogsTest, SaveDialogLooksAsLaidOut) {
    SetInstrumentName(gParams, "Strings");
    Script s;
    Answer(s, " 2");
    // No final key is sent, so the file name field is still open when the picture is taken. The
    // Esc that follows discards the typed file name, and with it the save.
    s.WaitPasses(5).Text("strings_2").WaitPasses(kTyping).Call([] {
        EXPECT_EQ(GetPixel(0, 20), 9);
        EXPECT_EQ(GetPixel(639, 20), 9);
        EXPECT_TRUE(AllInkIs(260, 8, 355, 15, 11));  // the title
        EXPECT_FALSE(InkIn(260, 8, 355, 15).Empty());
        EXPECT_TRUE(AllInkIs(120, 50, 300, 57, 14));  // the name typed so far
        // The first prompt in the title's colour, the one after a field in
        // the colour the field leaves set.
        EXPECT_TRUE(AllInkIs(10, 40, 110, 62, 11));
        EXPECT_FALSE(InkIn(10, 40, 110, 62).Empty());
        EXPECT_TRUE(AllInkIs(10, 90, 110, 112, 10));
        EXPECT_FALSE(InkIn(10, 90, 110, 112).Empty());
        CheckShot("dialog-save");
    });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    SaveParamsDialog();
    EXPECT_EQ(InstrumentNameText(gParams), "Strings");  // no file name: nothing changed
}

TEST_F(FileDialogsTest, CloseRequestEndsTheSaveDialogWithoutWaiting) {
    SetInstrumentName(gParams, "Kept");
    Script s;
    // No key follows the request, so the dialog has to end by itself; a field that went on waiting
    // would get nothing more from the script.
    s.WaitPasses(5).Close();
    ScriptedDisplay run(s);
    SaveParamsDialog();
    EXPECT_EQ(InstrumentNameText(gParams), "Kept");
    EXPECT_TRUE(CloseRequested());  // left for the start screen's question
}
