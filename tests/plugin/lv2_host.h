// A small LV2 host built on lilv, as the music hosts are: it finds the
// plug-in by its URI on LV2_PATH, gives it urid:map, worker:schedule (the work
// runs on a thread of its own, the replies are handed back after run()),
// log:log, the options and, through lilv's state functions, state:mapPath;
// it sends MIDI and patch messages, runs blocks and collects the audio and
// the plug-in's notifications. Nothing it does inside run() allocates.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lv2_test {

// Byte messages of at most kSize bytes in a fixed ring: no allocation after
// construction, so the plug-in's schedule_work inside run() allocates nothing.
class MessageRing {
public:
    static constexpr std::size_t kSize = 4096;
    struct Slot {
        std::uint32_t size = 0;
        std::array<std::uint8_t, kSize> data{};
    };

    bool Push(std::uint32_t size, const void* data);
    // The oldest message; waits up to the timeout when `wait` is set.
    bool Pop(Slot& out, bool wait = false);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::array<Slot, 32> slots_{};
    std::size_t head_ = 0, count_ = 0;
};

struct LogLine {
    std::string type;  // "Error", "Note", ...
    std::string text;
};

class Host {
public:
    // The plug-in kavrilon.lv2 of the build tree at this rate; Ok() tells
    // whether it was found and instantiated.
    explicit Host(double rate);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool Ok() const { return instance_ != nullptr; }
    double Rate() const { return rate_; }

    // Events for the next block, at a frame inside it.
    void SetPath(const std::string& path, std::uint32_t frame = 0);
    void GetProperties(std::uint32_t frame = 0);
    void Midi(std::initializer_list<std::uint8_t> bytes, std::uint32_t frame = 0);
    void NoteOn(int note, int velocity = 127, std::uint32_t frame = 0) {
        Midi({0x90, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)}, frame);
    }
    void NoteOff(int note, std::uint32_t frame = 0) {
        Midi({0x80, static_cast<std::uint8_t>(note), 0}, frame);
    }

    float level = 0.0f;      // dB
    float release = 30.0f;   // ms

    // Runs one block (frames <= kMaxBlock), hands the worker's replies back,
    // and returns the block's audio.
    static constexpr std::uint32_t kMaxBlock = 4096;
    const float* Run(std::uint32_t frames = 256);
    // Runs blocks of 256 frames and appends their audio.
    void RunFrames(std::size_t frames, std::vector<float>& out);
    // Counts the allocations made by the thread inside run() from now on.
    void CountAllocationsInRun(bool on) { countAllocations_ = on; }
    long AllocationsInRun() const { return allocationsInRun_; }

    // Waits until the worker has done every request so far (true), or the
    // time passed.
    bool WaitForWorker(double seconds = 20.0);
    // Runs blocks (with the worker's replies) until a status notification
    // containing `text` arrives after the call; true when it did.
    bool RunUntilStatus(const std::string& text, double seconds = 20.0);

    // What the plug-in told the host: patch:Set of the status and of the file.
    std::vector<std::string> Statuses() const { return statuses_; }
    std::vector<std::string> FileNotices() const { return files_; }
    std::vector<LogLine> Log() const;
    bool LogHas(const std::string& type, const std::string& text) const;

    // State through lilv, as hosts save sessions: into dir/state.ttl, with
    // external files linked from dir.
    bool SaveState(const std::string& dir);
    bool RestoreState(const std::string& stateFile);

    LV2_URID Map(const char* uri);

private:
    static LV2_URID MapUri(LV2_URID_Map_Handle h, const char* uri);
    static const char* UnmapUri(LV2_URID_Unmap_Handle h, LV2_URID urid);
    static LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle h, std::uint32_t size, const void* data);
    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle h, std::uint32_t size, const void* data);
    static int LogPrintf(LV2_Log_Handle h, LV2_URID type, const char* fmt, ...);
    static int LogVprintf(LV2_Log_Handle h, LV2_URID type, const char* fmt, va_list ap);
    static const void* PortValue(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type);
    static void SetPortValue(const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t type);

    void WorkerLoop();
    void ResetControl();
    void ReadNotify();

    double rate_;
    // URIDs: both ways, for lilv's state too.
    mutable std::mutex mapMutex_;
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::unique_ptr<std::string>> uris_;
    LV2_URID_Map map_{this, MapUri};
    LV2_URID_Unmap unmap_{this, UnmapUri};
    LV2_Worker_Schedule schedule_{this, Schedule};
    LV2_Log_Log log_{this, LogPrintf, LogVprintf};
    std::vector<LV2_Options_Option> options_;
    std::int32_t maxBlock_ = kMaxBlock, nominalBlock_ = 256;
    float rateOption_ = 0;
    std::vector<LV2_Feature> featureStore_;
    std::vector<const LV2_Feature*> features_;

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    const LV2_Worker_Interface* worker_ = nullptr;

    // Ports.
    alignas(8) std::array<std::uint8_t, 65536> control_{};
    alignas(8) std::array<std::uint8_t, 65536> notify_{};
    std::array<float, kMaxBlock> out_{};
    LV2_Atom_Forge forge_{};
    LV2_Atom_Forge_Frame sequence_{};

    // The worker.
    MessageRing requests_, responses_;
    std::atomic<long> requested_{0}, done_{0};
    std::atomic<bool> stop_{false};
    std::thread workerThread_;
    MessageRing::Slot runSlot_{};

    mutable std::mutex logMutex_;
    std::vector<LogLine> log_lines_;
    std::vector<std::string> statuses_, files_;
    bool countAllocations_ = false;
    long allocationsInRun_ = 0;
};

}  // namespace lv2_test
