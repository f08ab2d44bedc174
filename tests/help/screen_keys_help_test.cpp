// Each screen's help topic names the keys the screen handles. The keys are
// found by trying them on the screen itself: a key is handled when it
// changes the parameter set, the settings or the picture (at any pass after
// it, so a blink counts too).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "params/instrument_params.h"
#include "params/settings.h"
#include "platform/key_codes.h"
#include "screens/global/flanger_screen.h"
#include "screens/global/smoothing_screen.h"
#include "screens/screen_test_support.h"
#include "screens/setup/randomize_screen.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/voices_params_screen.h"
#include "ui/screen_probe.h"

namespace {

struct TriedKey {
    int code;
    bool extended;
    const char* word;  // how a help text names it; empty: the letter itself
};

std::vector<TriedKey> KeysToTry() {
    std::vector<TriedKey> keys;
    for (int c = 'A'; c <= 'Z'; ++c) keys.push_back({c, false, ""});
    for (int c = '0'; c <= '9'; ++c) keys.push_back({c, false, ""});
    for (int scan : {kScanLeft, kScanRight, kScanUp, kScanDown}) keys.push_back({scan, true, "arrow"});
    keys.push_back({kScanInsert, true, "Insert"});
    keys.push_back({kScanDelete, true, "Delete"});
    keys.push_back({kScanHome, true, "Home"});
    keys.push_back({kScanEnd, true, "End"});
    keys.push_back({kScanPageUp, true, "Page"});
    keys.push_back({kScanPageDown, true, "Page"});
    return keys;
}

std::vector<unsigned char> StateBytes() {
    std::vector<unsigned char> bytes(sizeof gParams + sizeof gSettings);
    std::memcpy(bytes.data(), &gParams, sizeof gParams);
    std::memcpy(bytes.data() + sizeof gParams, &gSettings, sizeof gSettings);
    return bytes;
}

// A fresh instrument with two sounding voices of equal frequency, on a note
// other than C-4, the screen run with the key, then Esc: whether anything
// changed after the key.
bool ScreenHandles(const std::function<void()>& screen, const TriedKey& key) {
    ClearAllParams();
    gParams.Note = 30;  // not C-4, where Insert puts it
    MakeSounding(1);
    MakeSounding(2, 3);
    std::vector<unsigned char> state;
    std::vector<std::uint8_t> picture;
    bool changed = false;
    Script s;
    s.WaitPasses(30).Call([&] {
        state = StateBytes();
        picture = Snapshot();
    });
    if (key.extended) {
        s.ExtendedKey(key.code);
    } else {
        s.Key(key.code);
    }
    for (int i = 0; i < 60; ++i) s.WaitPasses(1).Call([&] { changed = changed || StateBytes() != state || Snapshot() != picture; });
    s.WaitPasses(10).Key(kKeyEsc);
    ScriptedDisplay run(s);
    screen();
    EXPECT_TRUE(run.Finished());
    return changed;
}

// A letter is named as a key: in a list of keys ("B  note names"), as
// "key B", or in brackets after what it does ("Vcs. Params. (V)").
bool Names(const std::string& text, const TriedKey& key) {
    if (key.word[0] != '\0') return text.find(key.word) != std::string::npos;
    const std::string k(1, static_cast<char>(key.code));
    const std::regex asKey("(^|\\s)" + k + "  |[Kk]ey " + k + "([^A-Za-z0-9]|$)|\\(" + k + "\\)");
    return std::regex_search(text, asKey);
}

std::string KeyName(const TriedKey& key) {
    if (!key.extended) return std::string(1, static_cast<char>(key.code));
    return std::string(key.word) + " (scan code " + std::to_string(key.code) + ")";
}

class ScreenKeysHelpTest : public ScreenTest {};

}  // namespace

TEST_F(ScreenKeysHelpTest, EachScreensTopicNamesTheKeysTheScreenHandles) {
    const struct {
        const char* name;
        std::function<void()> screen;
        int topic;
    } screens[] = {
        {"voices params", VoicesParamsScreen, 3},
        {"randomize", RandomizeScreen, 3},
        {"setup", SetupScreen, 7},
        {"smoothing", SmoothingScreen, 9},
        {"flanger", FlangerScreen, 10},
    };
    for (const auto& sc : screens) {
        const HelpText help = ReadHelpTopic(KAVRILON_HELP_FILE, sc.topic);
        ASSERT_EQ(help.status, HelpRead::Ok) << KAVRILON_HELP_FILE;
        std::string handled;
        for (const TriedKey& key : KeysToTry()) {
            if (!ScreenHandles(sc.screen, key)) continue;
            handled += KeyName(key) + " ";
            EXPECT_TRUE(Names(help.text, key)) << "topic " << sc.topic << " does not name the " << sc.name
                                                << " screen's key " << KeyName(key);
        }
        RecordProperty(sc.name, handled);
    }
}
