// What the program loads and says as it starts: a render, --help and
// --version load no window or desktop-sound library (nor the rate converter
// of the live player); the interactive program
// without a display says so in one line and ends.
#include <elf.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "shell/run_program.h"

namespace {

using namespace program_test;

// The shared objects the dynamic loader reported loading, as needed or by
// dlopen (glibc's LD_DEBUG=files, written to one file per process).
std::set<std::string> LoadedObjects(const std::string& logDir) {
    std::set<std::string> names;
    const std::regex file(R"(file=([^ \[;]+))");
    for (const auto& entry : std::filesystem::directory_iterator(logDir)) {
        const std::string log = ReadFile(entry.path().string());
        for (std::sregex_iterator m(log.begin(), log.end(), file), end; m != end; ++m) {
            names.insert(std::filesystem::path((*m)[1].str()).filename().string());
        }
    }
    return names;
}

// Whether the program has no program interpreter (it is linked statically):
// it then loads no shared object at all, and no loader writes a log.
bool StaticallyLinked(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    for (int i = 0; file && i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + static_cast<std::uint64_t>(i) * header.e_phentsize));
        file.read(reinterpret_cast<char*>(&segment), sizeof segment);
        if (file && segment.p_type == PT_INTERP) return false;
    }
    return static_cast<bool>(file);
}

// The names among them of a window or desktop-sound library.
std::vector<std::string> DesktopLibraries(const std::set<std::string>& loaded) {
    static const char* const kPrefixes[] = {"libSDL2", "libX11", "libxcb", "libwayland", "libdecor",
                                            "libpulse", "libasound", "libjack", "libpipewire", "libsndfile"};
    std::vector<std::string> found;
    for (const std::string& name : loaded) {
        for (const char* prefix : kPrefixes) {
            if (name.starts_with(prefix)) found.push_back(name);
        }
    }
    return found;
}

class ProgramStart : public ProgramFixture {
protected:
    void SetUp() override {
        ClearAllParams();
        gParams.SoundLength = 262;  // 0.1 s
        ASSERT_TRUE(SaveParams(dir.Path("tiny.kvx")));
        ASSERT_TRUE(SaveParams(dir.Path("tiny2.kvx")));
        std::filesystem::create_directory(LogDir());
    }
    std::string LogDir() const { return dir.Path("ld-log"); }

    // The child as a user with a display would start it: SDL_VIDEODRIVER
    // unset, a display named (none answers at :59), the loader logging.
    // With window, the child tries to open its window: the D-Bus library
    // under SDL then leaves a block unfreed, which the sanitizer build is
    // told to overlook.
    ChildSetup Logged(const char* display, bool window = false) const {
        const std::string log = LogDir() + "/ld";
        return {[log, display, window] {
                    if (window) {
                        const char* asan = std::getenv("ASAN_OPTIONS");
                        ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
                    }
                    ::unsetenv("SDL_VIDEODRIVER");
                    ::unsetenv("SDL_AUDIODRIVER");
                    ::unsetenv("WAYLAND_DISPLAY");
                    if (display != nullptr) ::setenv("DISPLAY", display, 1);
                    else ::unsetenv("DISPLAY");
                    ::setenv("LD_DEBUG", "files", 1);
                    ::setenv("LD_DEBUG_OUTPUT", log.c_str(), 1);
                },
                {}};
    }
};

TEST_F(ProgramStart, RendersHelpAndVersionLoadNoWindowOrSoundLibrary) {
    const std::vector<std::vector<std::string>> runs = {
        {"--version"},
        {"--help"},
        {"?"},
        {"tiny.kvx", "tiny.wav"},
        {"--jobs", "2", "tiny*.kvx", "batch"},
        {"tiny.kvx", "keys.wav", "--keys", "C-3,C-4", "--sfz", "--sf2"},
    };
    // The program that renders may be linked statically (the window and live
    // play are then another program's); then it loads nothing.
    const bool statically = StaticallyLinked(KAVRILON_EXECUTABLE);
    for (const auto& args : runs) {
        std::filesystem::remove_all(LogDir());
        std::filesystem::create_directory(LogDir());
        const Outcome o = RunKavrilon(args, dir.Path(), Home(), {}, Logged(":59"));
        EXPECT_EQ(o.status, 0) << args.front() << ": " << o.err;
        const std::set<std::string> loaded = LoadedObjects(LogDir());
        if (statically) {
            EXPECT_EQ(loaded, std::set<std::string>{}) << args.front();
        } else {
            EXPECT_TRUE(loaded.count("libc.so.6")) << "the loader's log was not read";
        }
        EXPECT_EQ(DesktopLibraries(loaded), std::vector<std::string>{}) << args.front();
        // Only the player converts rates: the library is opened when it first does.
        EXPECT_EQ(loaded.count("libsamplerate.so.0"), 0u) << args.front();
    }
    EXPECT_GT(ReadFile(dir.Path("tiny.wav")).size(), 44u);
    EXPECT_GT(ReadFile(dir.Path("batch/tiny2.wav")).size(), 44u);
}

// The interactive program with no display to show its window on (and no
// SDL_VIDEODRIVER asking for none): one line saying so, status 1, no
// configuration written; it does not wait. Also when the driver the user
// chose finds no display.
TEST_F(ProgramStart, WithoutADisplayTheInteractiveProgramSaysSoInOneLineAndEnds) {
    struct Case {
        const char* display;
        const char* driver;  // SDL_VIDEODRIVER, when the user chose one that needs a display
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {":59", nullptr, {}, "DISPLAY=:59"},
        {nullptr, nullptr, {}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {":59", nullptr, {"tiny.kvx"}, "DISPLAY=:59"},
        {nullptr, "x11", {}, "SDL_VIDEODRIVER=x11"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(LogDir());
        std::filesystem::create_directory(LogDir());
        ChildSetup setup = Logged(c.display, true);
        if (c.driver != nullptr) {
            setup.inChild = [logged = setup.inChild, driver = c.driver] {
                logged();
                ::setenv("SDL_VIDEODRIVER", driver, 1);
            };
        }
        const Outcome o = RunKavrilon(c.args, dir.Path(), Home(), {}, setup);
        EXPECT_EQ(o.status, 1) << c.says << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("kavrilon FILE OUT"), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_FALSE(std::filesystem::exists(Home() + "/kavrilon.cfg"));
    }
}

// The window library does load when the interactive program asks for its
// window (here in vain), so the check above would see it.
TEST_F(ProgramStart, TheInteractiveProgramLoadsTheWindowLibraryWhenItOpensItsWindow) {
    const Outcome o = RunKavrilon({}, dir.Path(), Home(), {}, Logged(":59", true));
    EXPECT_EQ(o.status, 1) << o.err;
    const std::vector<std::string> desktop = DesktopLibraries(LoadedObjects(LogDir()));
    EXPECT_TRUE(std::any_of(desktop.begin(), desktop.end(), [](const std::string& n) { return n.starts_with("libSDL2"); }))
        << "SDL2 was not seen loading";
}

// The static program executes kavrilon-desktop for the window and live play:
// a copy of it alone still renders, and refuses the window in one line.
TEST_F(ProgramStart, WithoutTheDesktopProgramTheWindowAndPlayAreRefusedInOneLine) {
    if (!StaticallyLinked(KAVRILON_EXECUTABLE)) GTEST_SKIP() << "one program: nothing is handed over";
    std::filesystem::create_directory(dir.Path("alone"));
    const std::string copy = dir.Path("alone/kavrilon");
    std::filesystem::copy_file(KAVRILON_EXECUTABLE, copy);
    const auto run = [&](const std::string& args) {
        const std::string command = "cd '" + dir.Path() + "' && SDL_VIDEODRIVER=dummy KAVRILON_HOME='" + Home() +
                                    "' '" + copy + "' " + args + " >out.txt 2>err.txt </dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    for (const char* args : {"tiny.kvx", "--play tiny.kvx"}) {
        EXPECT_EQ(run(args), 1) << args;
        const std::string err = ReadFile(dir.Path("err.txt"));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("cannot start " + dir.Path("lib/kavrilon/kavrilon-desktop")), std::string::npos) << err;
    }
    EXPECT_EQ(run("--quiet tiny.kvx alone.wav"), 0) << ReadFile(dir.Path("err.txt"));
    EXPECT_GT(ReadFile(dir.Path("alone.wav")).size(), 44u);
}

}  // namespace
