#include "synth/sample_playback.h"

#include <filesystem>

bool SamplePlayback::OpenSampleForPlayback(const std::string& name) {
    CloseSampleFile();
    ended_ = false;
    count_ = 0;
    position_ = 0;
    // Only a sample file plays: a directory of that name does not open.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) return false;
    file_ = std::fopen(name.c_str(), "rb");
    if (file_ == nullptr) return false;
    ReadChunk();
    return true;
}

void SamplePlayback::ReadChunk() {
    count_ = std::fread(chunk_.data(), 1, chunk_.size(), file_);
    position_ = 0;
}

std::int8_t SamplePlayback::NextPlaybackByte() {
    // A chunk holds whole samples, so only a full chunk can have more after it.
    if (position_ + 1 >= count_ && count_ == kChunkBytes && file_ != nullptr) ReadChunk();
    if (position_ + 1 >= count_) {
        ended_ = true;
        return 0;
    }
    const std::uint8_t high = chunk_[position_ + 1];
    position_ += 2;
    return static_cast<std::int8_t>(high);
}

void SamplePlayback::CloseSampleFile() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    count_ = 0;
    position_ = 0;
}
