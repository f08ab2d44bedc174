// Reads a rendered sample file back for playback, one 8-bit value per
// 16-bit sample, in chunks of 10000 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class SamplePlayback {
public:
    static constexpr std::size_t kChunkBytes = 10000;

    SamplePlayback() = default;
    ~SamplePlayback() { CloseSampleFile(); }
    SamplePlayback(const SamplePlayback&) = delete;
    SamplePlayback& operator=(const SamplePlayback&) = delete;

    // Opens the file read-only and reads its first chunk; true on success.
    // Clears the ended flag either way.
    bool OpenSampleForPlayback(const std::string& name);
    // The high byte (top 8 bits, signed) of the next sample, reading the next
    // chunk first when the current one is used up. Past the bytes read (or
    // with no file open) it returns 0 and sets the ended flag.
    std::int8_t NextPlaybackByte();
    bool PlaybackEnded() const { return ended_; }
    bool IsOpen() const { return file_ != nullptr; }
    void CloseSampleFile();

private:
    void ReadChunk();

    std::FILE* file_ = nullptr;
    std::array<std::uint8_t, kChunkBytes> chunk_{};
    std::size_t count_ = 0;     // bytes in the chunk
    std::size_t position_ = 0;  // next sample's first byte
    bool ended_ = false;
};
