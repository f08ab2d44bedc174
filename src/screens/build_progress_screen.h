// The progress screen of a build: file and instrument names, the voice whose
// table is being made, rate and note, and a bar that grows to 100 %. Esc (or
// a close request) cancels the build.
#pragma once

#include <cstdint>
#include <string>

#include "synth/build_types.h"

class BuildProgressScreen : public BuildProgress {
public:
    void Begin(const std::string& file, int sample, const std::string& instrument) override;
    void TableVoice(int voice) override;
    void TablesDone() override;
    void StartBlocks(std::int32_t rate0, const std::string& noteText, long blocks) override;
    void ProgressMark(int x) override;
    bool CancelRequested() override;

private:
    void EraseVoiceNumber();
    // Pumps the display at most every few milliseconds, so that the window
    // stays live without slowing the build.
    void KeepDisplayLive();

    int sample_ = 0;
    bool voiceShown_ = false;
    std::uint64_t lastPumpMs_ = 0;
};
