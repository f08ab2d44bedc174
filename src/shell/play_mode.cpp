#include "shell/play_mode.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "audio/live_keyboard.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "player/player.h"
#include "shell/instrument_watch.h"

namespace {

constexpr int kLookMs = 100;
constexpr int kKeys = 72;

void Say(const std::string& line) { std::fprintf(stderr, "kavrilon: %s\n", line.c_str()); }

// The count for the progress line. The player's running count can lag behind
// when renders finish at once, so "all ready" is asked of it directly.
int KeysReady(Player& player) {
    if (player.WaitUntilReady(0)) return kKeys;
    return std::min(player.KeysReady(), kKeys - 1);
}

std::optional<int> RateIndex(const std::string& arg) {
    if (arg.size() != 2 || (arg[0] != '-' && arg[0] != '/') || arg[1] < '1' || arg[1] > ':') return std::nullopt;
    return arg[1] - '0';
}

// FILE, or FILE.kvx when only that exists.
std::string InstrumentPath(const std::string& file) {
    if (!FileExists(file) && FileExists(file + ".kvx")) return file + ".kvx";
    return file;
}

// The "keys ready" line on a terminal, redrawn when the count changes.
class ReadyLine {
public:
    ReadyLine() : terminal_(::isatty(2) == 1) {}
    ~ReadyLine() { End(); }

    void Show(int ready) {
        if (ready == shown_) return;
        shown_ = ready;
        if (!terminal_) {
            // Elsewhere (a log, a script) one line says when all are ready.
            if (ready == kKeys) std::fprintf(stderr, "kavrilon: all %d keys ready\n", kKeys);
            return;
        }
        std::fprintf(stderr, "\rkeys ready: %2d of %d", ready, kKeys);
        if (ready == kKeys) std::fprintf(stderr, "\n");
        open_ = ready != kKeys;
        std::fflush(stderr);
    }
    // A new state begins: the count starts again.
    void Restart() { shown_ = -1; }
    // Finishes an open line before another line is written.
    void End() {
        if (open_) std::fprintf(stderr, "\n");
        open_ = false;
    }

private:
    bool terminal_;
    bool open_ = false;
    int shown_ = -1;
};

class PlayMode {
public:
    PlayMode(const Options& options, const PlayArguments& arguments)
        : options_(options), path_(InstrumentPath(arguments.file)), watch_(path_) {
        if (arguments.rateIndex) {
            gSettings.SampleRateIndex = static_cast<std::uint8_t>(*arguments.rateIndex);
            gSettings.SampleRate = SampleRateForIndex(*arguments.rateIndex);
        }
    }

    int Run() {
        CancelOnSignals signals;
        if (!OpenOutput()) return 1;
        Load(LookAtFile(path_));
        while (!CancelOnSignals::Requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
            if (watch_.Look()) Load(watch_.Seen());
            keyboard_->Check();
            ready_.Show(KeysReady(keyboard_->ThePlayer()));
        }
        ready_.End();
        keyboard_.reset();
        return 0;
    }

private:
    bool OpenOutput() {
        LiveOptions live;
        live.jack = options_.jack;
        live.alsaPcm = true;  // without JACK: ALSA's PCM, no window library
        live.midiIn = options_.midiIn;
        live.bufferFrames = options_.audioBuffer;
        live.polyphony = options_.polyphony;
        live.reportSources = true;
        live.say = [this](const std::string& line) {
            ready_.End();
            Say(line);
        };
        keyboard_ = LiveKeyboard::Open(live, gSettings.SampleRate, nullptr);
        if (!keyboard_) {
            Say("--play has no sound output; nothing to play");
            return false;
        }
        return true;
    }

    // Takes the file of this look when it loads whole and did not change
    // while it was read; a file that does not load leaves the sound as it is.
    void Load(const FileLook& look) {
        InstrumentParams params;
        const bool loaded = ReadParamImage(path_, params);
        const std::string reason = loaded ? "" : LastFileError();
        if (LookAtFile(path_) != look) return;  // written to while being read: the next look sees it
        watch_.Taken(look);
        ready_.End();
        if (!loaded) {
            Say(path_ + ": cannot load parameter file: " + reason +
                (playing_ ? "; the sound stays as it was" : "; waiting for a file that loads"));
            return;
        }
        if (playing_) Say(path_ + ": reloaded");
        keyboard_->SetState(MakeInstrumentState(params, gSettings));
        ready_.Restart();
        playing_ = true;
    }

    Options options_;
    std::string path_;
    InstrumentWatch watch_;
    ReadyLine ready_;
    std::unique_ptr<LiveKeyboard> keyboard_;
    bool playing_ = false;
};

}  // namespace

PlayArguments ReadPlayArguments(const std::vector<std::string>& positional) {
    PlayArguments a;
    if (positional.empty()) {
        a.error = "--play needs a parameter file";
    } else if (positional.size() > 2) {
        a.error = "--play takes a parameter file and a sampling rate (-1 to -9 or -:), nothing more";
    } else {
        a.file = positional[0];
        if (positional.size() == 2) {
            a.rateIndex = RateIndex(positional[1]);
            if (!a.rateIndex) a.error = "--play: sampling rate \"" + positional[1] + "\" not understood (-1 to -9 or -:)";
        }
    }
    return a;
}

int RunPlayMode(const Options& options, const PlayArguments& arguments) {
    return PlayMode(options, arguments).Run();
}
