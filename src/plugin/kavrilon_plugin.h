// One instance of the LV2 instrument: MIDI and patch messages in, mono audio
// out, the instrument file loaded and followed through the host's worker.
//
// Threads, as LV2 defines them: Run (and WorkResponse, which the host calls
// between runs) on the audio thread; Work on the host's worker thread; Save
// possibly alongside both; Restore, Activate and Deactivate never alongside
// Run. Everything the worker side owns (the instrument source) is guarded by
// a mutex that the audio thread never takes; the audio side owns its own
// copies of the path and status, updated by WorkResponse.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "player/player.h"
#include "plugin/instrument_source.h"
#include "plugin/plugin_uris.h"
#include "plugin/worker_messages.h"

enum PortIndex : std::uint32_t {
    kControlPort = 0,  // atom sequence in: MIDI, patch:Set / patch:Get
    kNotifyPort = 1,   // atom sequence out: patch:Set of the file and status
    kOutPort = 2,      // mono audio
    kLevelPort = 3,    // output level, dB
    kReleasePort = 4,  // release time, ms
};

class KavrilonPlugin {
public:
    // Null when a required feature (urid:map, worker:schedule) is missing.
    static KavrilonPlugin* Create(double rate, const LV2_Feature* const* features);

    void ConnectPort(std::uint32_t port, void* data);
    void Activate();
    void Deactivate();
    void Run(std::uint32_t frames);

    LV2_Worker_Status Work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                           std::uint32_t size, const void* data);
    LV2_Worker_Status WorkResponse(std::uint32_t size, const void* data);

    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle,
                          const LV2_Feature* const* features);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                             const LV2_Feature* const* features);

private:
    KavrilonPlugin(double rate, const LV2_URID_Map& map, LV2_Worker_Schedule& schedule, LV2_Log_Log* log);

    // Audio thread.
    void ApplyControls();
    void ApplyLevel(std::uint32_t frames);
    void HandleEvent(const LV2_Atom_Event& event);
    void HandlePatchSet(const LV2_Atom_Object& object);
    void ScheduleCheck(std::uint32_t frames);
    void Schedule(const WorkRequest& request);
    void BeginNotify();
    void WriteNotify();
    void WriteSet(LV2_URID property, LV2_URID type, const char* text, std::uint32_t size);

    // Worker side, with sourceMutex_ held.
    void Play();
    LoadOutcome RestoreInstrument(const std::string& path, const std::optional<InstrumentParams>& saved);
    void Report(const LoadOutcome& outcome, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle);
    WorkReply MakeReply(const std::string& status) const;
    void TakeReply(const WorkReply& reply);

    PluginUris uris_;
    LV2_Worker_Schedule& schedule_;
    LV2_Log_Logger logger_{};
    LV2_Atom_Forge forge_{};
    Player player_;

    // Ports.
    const LV2_Atom_Sequence* control_ = nullptr;
    LV2_Atom_Sequence* notify_ = nullptr;
    float* out_ = nullptr;
    const float* level_ = nullptr;
    const float* release_ = nullptr;

    // Audio side.
    float levelDb_ = 0.0f;
    float gain_ = 1.0f, targetGain_ = 1.0f, rampStep_ = 0.0f;
    std::uint32_t rampFrames_ = 1, rampLeft_ = 0;
    float releaseMs_ = 0.0f;
    std::uint64_t framesSinceCheck_ = 0;
    std::uint64_t checkInterval_ = 0;
    std::atomic<bool> checkScheduled_{false};
    LV2_Atom_Forge_Frame notifyFrame_{};
    bool notifyOpen_ = false;
    bool notifyPending_ = false;
    WorkReply shown_{};  // the file and status the host is told about

    // Worker side.
    std::mutex sourceMutex_;
    InstrumentSource source_;
};
