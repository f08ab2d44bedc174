// The make-instrument screen's files are the command line's renders: the
// same parameter set rendered by `kavrilon file.kvx out note -5` gives the
// same bytes for each key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "params/param_file.h"
#include "params/param_layout.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "screens/global/instrument_build.h"
#include "screens/global/make_instrument_screen.h"
#include "screens/screen_test_support.h"
#include "support/scratch_dir.h"
#include "ui/piano_keyboard.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Renders the parameter file at the note from the command line into out.
int RenderFromCommandLine(const std::string& kvx, const std::string& out, const std::string& note,
                          const std::string& home) {
    const std::string command = "KAVRILON_HOME='" + home + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                KAVRILON_EXECUTABLE + "' '" + kvx + "' '" + out + "' " + note +
                                " -5 </dev/null >/dev/null 2>&1";
    return std::system(command.c_str());
}

int WhiteKeyX(int k) { return 10 + 8 * WhiteKeyOrdinal(k) + 4; }

}  // namespace

class MakeInstrumentRenderTest : public ScreenTest {};

TEST_F(MakeInstrumentRenderTest, EachKeysFileIsTheCommandLinesRenderOfItsNote) {
    ScratchDir dir;
    MakeSounding(1, 6);
    MakeSounding(2, 3, 2);
    gParams.VoiceDetune[1] = 3000;
    gParams.GlobalDecay = 9000;
    gParams.GlobalVibrato[VibratoBytes::kDepth] = 40;
    gParams.SoundLength = 2000;
    gSettings.SampleRateIndex = 5;
    gSettings.SampleRate = 44100;
    gSettings.WavOutput = 1;
    gSettings.HighQuality = 0;
    gSettings.ConstDuration = 0;
    ASSERT_TRUE(SaveParams(dir.Path("set.kvx")));

    Script s;
    HoldClick(s, WhiteKeyX(12), 445);
    HoldClick(s, WhiteKeyX(31), 445, kRightButton);  // G-3
    s.WaitPasses(kHoldPasses).Key(kKeyEnter).WaitPasses(kHoldPasses).Text(dir.Path("k")).Key(kKeyEnter);
    {
        ScriptedDisplay run(s);
        MakeInstrumentScreen();
        EXPECT_TRUE(run.Finished());
    }
    ScratchDir home;
    ASSERT_EQ(RenderFromCommandLine(dir.Path("set.kvx"), dir.Path("c12.wav"), "C-2", home.Path()), 0);
    ASSERT_EQ(RenderFromCommandLine(dir.Path("set.kvx"), dir.Path("c31.wav"), "G-3", home.Path()), 0);
    const std::string screen12 = Bytes(dir.Path("k12.wav"));
    EXPECT_GT(screen12.size(), 44u);
    EXPECT_EQ(screen12, Bytes(dir.Path("c12.wav")));
    EXPECT_EQ(Bytes(dir.Path("k31.wav")), Bytes(dir.Path("c31.wav")));
    EXPECT_NE(screen12, Bytes(dir.Path("k31.wav")));
}

// Several keys into a directory that does not exist: it is made, with the
// samples and their SFZ file in it.
TEST_F(MakeInstrumentRenderTest, SeveralKeysMakeTheirDirectory) {
    ScratchDir dir;
    MakeSounding(1, 2);
    gParams.SoundLength = 300;
    gSettings.WavOutput = 1;
    Script s;
    HoldClick(s, WhiteKeyX(12), 445);
    HoldClick(s, WhiteKeyX(31), 445, kRightButton);
    s.WaitPasses(kHoldPasses).Key(kKeyEnter).WaitPasses(kHoldPasses).Text(dir.Path("new/k")).Key(kKeyEnter);
    ScriptedDisplay run(s);
    MakeInstrumentScreen();
    EXPECT_TRUE(run.Finished());
    EXPECT_GT(Bytes(dir.Path("new/k12.wav")).size(), 44u);
    EXPECT_GT(Bytes(dir.Path("new/k31.wav")).size(), 44u);
    EXPECT_TRUE(FileExists(dir.Path("new/k.sfz")));
}

// The name field takes no "=", but a name that reaches the SFZ writer with
// one gets no SFZ file and the reason; the samples are left alone.
TEST_F(MakeInstrumentRenderTest, ANameSfzCannotHoldGetsNoSfzAndTheReason) {
    ScratchDir dir;
    const std::string reason = WriteKeysSfz(dir.Path("b=x"), {12, 31}, true, true);
    EXPECT_NE(reason.find("holds \"=\""), std::string::npos) << reason;
    EXPECT_LE(reason.size(), 70u) << "the message box shows 70 characters";
    EXPECT_FALSE(FileExists(dir.Path("b=x.sfz")));
    EXPECT_EQ(WriteKeysSfz(dir.Path("bx"), {12, 31}, true, true), "");
    EXPECT_TRUE(FileExists(dir.Path("bx.sfz")));
}
