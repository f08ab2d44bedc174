// The bundle as Debian's LV2 tools see it: lv2info lists it from the build
// tree, lv2_validate accepts its Turtle, and jalv plays it under a JACK
// server with the dummy back end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/jack_server_lock.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBundle = std::string(KAVRILON_LV2_DIR) + "/kavrilon.lv2";

struct Output {
    int status = -1;
    std::string text;  // stdout and stderr
};

Output Shell(const std::string& command) {
    Output out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.text.append(buf, n);
    const int st = ::pclose(p);
    out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// A JACK server of its own name with the dummy back end, for one test.
class JackServer {
public:
    explicit JackServer(const std::string& log) : name_("kvlv2-" + std::to_string(::getpid())), log_(log) {}
    ~JackServer() { End(); }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& Name() const { return name_; }
    // Starts the server and waits until it answers. Servers starting at the
    // same moment (tests run in parallel) can collide on JACK's shared
    // registry, and the loser exits at once: it is started again.
    bool WaitUntilUp() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100 + (::getpid() % 7) * 60 * attempt));
            Start();
            for (int i = 0; i < 100; ++i) {
                if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                const std::string answer = Shell("jack_wait -s " + name_ + " -c").text;
                if (answer.find("not running") == std::string::npos && answer.find("running") != std::string::npos) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            End();
        }
        return false;
    }

private:
    void Start() {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::freopen(log_.c_str(), "w", stdout);
            std::freopen(log_.c_str(), "a", stderr);
            ::execlp("jackd", "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", "48000", "-p", "256",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    void End() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    JackServerLock lock_;  // before the server starts, after it ends
    std::string name_;
    std::string log_;
    pid_t pid_ = -1;
};

TEST(Lv2Tools, Lv2infoListsThePluginWithItsPortsAndFeatures) {
    const Output out = Shell("LV2_PATH='" + std::string(KAVRILON_LV2_DIR) + ":/usr/lib/lv2' lv2info urn:kavrilon:lv2:instrument");
    ASSERT_EQ(out.status, 0) << out.text;
    for (const std::string& expected :
         {std::string("Class:             Instrument Plugin"), "Binary:            file://" + kBundle + "/kavrilon.so",
          std::string("http://lv2plug.in/ns/ext/urid#map"), std::string("http://lv2plug.in/ns/ext/worker#schedule"),
          std::string("http://lv2plug.in/ns/ext/state#interface"), std::string("http://lv2plug.in/ns/ext/worker#interface"),
          std::string("Symbol:      control"), std::string("Symbol:      notify"), std::string("Symbol:      out"),
          std::string("Symbol:      level"), std::string("Symbol:      release")})
        EXPECT_NE(out.text.find(expected), std::string::npos) << expected << "\n" << out.text;
    const std::size_t required = out.text.find("Required Features:");
    const std::size_t optional = out.text.find("Optional Features:");
    ASSERT_LT(required, optional);
    EXPECT_LT(out.text.find("urid#map"), optional) << "urid:map is required";
}

TEST(Lv2Tools, Lv2validateAcceptsTheTurtleFiles) {
    const Output out = Shell("lv2_validate '" + kBundle + "/manifest.ttl' '" + kBundle + "/kavrilon.ttl'");
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_NE(out.text.find("Found 0 errors"), std::string::npos) << out.text;
}

// The shared object needs no SDL (no window, no sound device of the program)
// and exports lv2_descriptor alone.
TEST(Lv2Tools, TheSharedObjectLinksNoSdlAndExportsOnlyTheDescriptor) {
    const Output needed = Shell("readelf -d '" + kBundle + "/kavrilon.so'");
    ASSERT_EQ(needed.status, 0) << needed.text;
    EXPECT_NE(needed.text.find("libsamplerate"), std::string::npos) << needed.text;
    EXPECT_EQ(needed.text.find("SDL"), std::string::npos) << needed.text;
    const Output symbols = Shell("nm -D --defined-only '" + kBundle + "/kavrilon.so' | awk '{print $3}'");
    ASSERT_EQ(symbols.status, 0) << symbols.text;
    EXPECT_EQ(symbols.text, "lv2_descriptor\n");
}

// `make install` puts the bundle into PREFIX/lib/lv2, where the tools find it.
TEST(Lv2Tools, InstallPutsTheBundleIntoLibLv2) {
    ScratchDir dir;
    const Output install = Shell("cmake --install '" + std::string(KAVRILON_BUILD_DIR) + "' --prefix '" + dir.Path() + "'");
    ASSERT_EQ(install.status, 0) << install.text;
    for (const char* name : {"kavrilon.so", "manifest.ttl", "kavrilon.ttl"})
        EXPECT_TRUE(fs::is_regular_file(dir.Path("lib/lv2/kavrilon.lv2/") + name)) << name;
    const Output info = Shell("LV2_PATH='" + dir.Path("lib/lv2") + "' lv2info urn:kavrilon:lv2:instrument");
    EXPECT_NE(info.text.find("file://" + dir.Path("lib/lv2/kavrilon.lv2/kavrilon.so")), std::string::npos) << info.text;
}

// jalv, the console host, loads the plug-in from a state directory that names
// only the instrument file, and runs it for a second without an error.
TEST(Lv2Tools, JalvPlaysItUnderAJackServer) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "jalv cannot load a plug-in built with the address sanitizer";
#endif
    ScratchDir dir;
    const std::string state = dir.Path("state");
    fs::create_directory(state);
    fs::copy_file(std::string(KAVRILON_SOURCE_DIR) + "/examples/organ.kvx", state + "/organ.kvx");
    std::ofstream(state + "/state.ttl") << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                           "<> a pset:Preset ;\n"
                                           "  lv2:appliesTo <urn:kavrilon:lv2:instrument> ;\n"
                                           "  state:state [ <urn:kavrilon:lv2:file> <organ.kvx> ] .\n";
    JackServer server(dir.Path("jackd.log"));
    ASSERT_TRUE(server.WaitUntilUp()) << Shell("cat '" + dir.Path("jackd.log") + "'").text;
    // jalv reads commands from its input and ends when the input ends.
    const Output out = Shell("sleep 1 | JACK_DEFAULT_SERVER=" + server.Name() + " LV2_PATH='" + KAVRILON_LV2_DIR +
                             "' timeout 30 jalv -n " + server.Name() + "-jalv -l '" + state + "' urn:kavrilon:lv2:instrument");
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_NE(out.text.find("restored " + state + "/organ.kvx from the file"), std::string::npos) << out.text;
    std::istringstream lines(out.text);
    for (std::string line; std::getline(lines, line);) {
        std::string lower = line;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("error"), std::string::npos) << line;
    }
}

}  // namespace
