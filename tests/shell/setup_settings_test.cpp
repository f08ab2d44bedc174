// Settings chosen on the setup screen end to end: the program is run with a
// scripted display, the rate, quality and output format are chosen, the
// program is left, and the configuration file it wrote and the next
// command-line render are checked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "params/config_file.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "shell/entry.h"
#include "support/scratch_dir.h"
#include "synth/build_instrument.h"

namespace {

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunKavrilonWith(std::vector<std::string> args) {
    args.insert(args.begin(), "kavrilon");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return RunProgram(static_cast<int>(argv.size()), argv.data());
}

// A short instrument of two voices.
void WriteInstrument(const std::string& path) {
    ClearAllParams();
    gParams.Harmonics[1][0] = 200;
    gParams.Harmonics[1][2] = 90;
    gParams.VoiceDetune[1] = 3000;
    gParams.SoundLength = 2000;
    ASSERT_TRUE(SaveParams(path));
}

// Holds a left press at (x, y) long enough for a pass, then releases it.
Script& Press(Script& s, int x, int y) {
    return s.MoveTo(x, y).WaitPasses(40).Press().WaitPasses(40).Release().WaitPasses(40);
}

}  // namespace

TEST(SetupSettings, ChosenOnTheScreenAreWrittenWhenTheProgramEndsAndUsedByTheNextRender) {
    ScratchDir home, work;
    ::setenv("KAVRILON_HOME", home.Path().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    WriteInstrument(work.Path("tone.kvx"));
    gSettings = Settings{};
    {
        Script s;
        s.WaitPasses(20).Key('s').WaitPasses(40);
        Press(s, 160, 145);  // 96000 Hz
        Press(s, 100, 100);  // "High"
        Press(s, 260, 95);   // "Build .SMP file"
        s.Key(kKeyEsc).WaitPasses(40).Key('q').WaitPasses(20).Key(kKeyEnter);
        ScriptedDisplay run(s);
        EXPECT_EQ(RunKavrilonWith({}), 0);
        EXPECT_TRUE(run.Finished());
    }
    const std::vector<char> cfg = FileBytes(home.Path("kavrilon.cfg"));
    ClearAllParams();
    const Settings defaults;
    const std::array<std::uint8_t, 29> expected = {
        10, 'K', 'V', 'X', 'C', 'F', 'G', 'V', 'e', 's', 'h', 0,
        gParams.HarmonicCount, 16, 0, 10, 0, defaults.RealTimeOff, defaults.RealDraw, defaults.Maximize,
        gParams.FreqScaleMode, defaults.UseFlats, gParams.DecayDependsOnFreq, defaults.ConstDuration, 1,
        defaults.SbPortChoice, defaults.SbIrqChoice, defaults.TestChorus, defaults.MouseSensitivity};
    ASSERT_EQ(cfg.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(cfg[i]), expected[i]) << "byte " << i;

    // The next run renders with those settings, as the explicit rate does.
    gSettings = Settings{};
    EXPECT_EQ(RunKavrilonWith({work.Path("tone.kvx"), work.Path("configured"), "C-4"}), 0);
    gSettings = Settings{};
    EXPECT_EQ(RunKavrilonWith({work.Path("tone.kvx"), work.Path("explicit"), "C-4", "-:"}), 0);
    const std::vector<char> configured = FileBytes(work.Path("configured.smp"));
    EXPECT_GT(configured.size(), 1000u);
    EXPECT_EQ(configured, FileBytes(work.Path("explicit.smp")));
    EXPECT_FALSE(std::ifstream(work.Path("configured.wav")).good());

    // And it is what the engine makes of the instrument at 96000 Hz in high quality.
    ASSERT_TRUE(LoadParams(work.Path("tone.kvx")));
    gParams.Note = 39;
    BuildSettings settings;
    settings.SampleRateIndex = 10;
    settings.HighQuality = true;
    settings.WavOutput = false;
    settings.NoteFrequency = NoteToFrequency(39);
    BuildProgress quiet;
    ASSERT_FALSE(BuildInstrument(gParams, settings, work.Path("direct.smp"), 1, quiet).error);
    EXPECT_EQ(configured, FileBytes(work.Path("direct.smp")));
    ::unsetenv("KAVRILON_HOME");
}
