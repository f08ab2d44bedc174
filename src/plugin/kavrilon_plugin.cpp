/*
 * Renders the instrument's audio block by block and hands file work to the host's worker. Run
 * opens the notify sequence, reads the control ports, plays the audio between events in slices,
 * applies the level, then writes a pending answer and may request a file check. Requests travel as
 * WorkRequest bytes to Work, which changes the instrument under sourceMutex_; its WorkReply comes
 * back through WorkResponse into shown_, and a later Run announces it. The two sides share only
 * the player, the logger and the checkScheduled_ flag directly.
 */
#include "plugin/kavrilon_plugin.h"

#include <lv2/atom/util.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/instrument_state.h"
#include "plugin/features.h"

namespace {

// The followed file is looked at four times a second.
constexpr double kChecksPerSecond = 4.0;

// Twenty decibels make a factor of ten, so -20 dB gives 0.1. Zero returns exactly 1, which the
// early return in ApplyLevel compares against.
float GainOfDb(float db) { return db == 0.0f ? 1.0f : std::pow(10.0f, db / 20.0f); }

// The minimum is taken at full width before narrowing, so a huge size becomes the limit instead of
// wrapping.
std::uint32_t Clip(std::size_t size, std::size_t limit) { return static_cast<std::uint32_t>(std::min(size, limit)); }

}  // namespace

KavrilonPlugin* KavrilonPlugin::Create(double rate, const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
    auto* schedule = static_cast<LV2_Worker_Schedule*>(FindFeature(features, LV2_WORKER__schedule));
    auto* log = static_cast<LV2_Log_Log*>(FindFeature(features, LV2_LOG__log));
    if (map == nullptr || schedule == nullptr) {
        // The logger needs the map for its message types. Without one it stays zeroed and the
        // message goes to stderr.
        LV2_Log_Logger logger{};
        if (map != nullptr) lv2_log_logger_init(&logger, const_cast<LV2_URID_Map*>(map), log);
        lv2_log_error(&logger, "kavrilon: the host gives no %s\n", map == nullptr ? "urid:map" : "worker:schedule");
        return nullptr;
    }
    // The host owns the instance from here until the Cleanup entry point deletes it. The schedule
    // feature is kept by reference, so it has to outlive the instance.
    return new KavrilonPlugin(rate, *map, *schedule, log);
}

KavrilonPlugin::KavrilonPlugin(double rate, const LV2_URID_Map& map, LV2_Worker_Schedule& schedule, LV2_Log_Log* log)
    : uris_(map), schedule_(schedule), player_(PlayerConfig{.sampleRate = rate}) {
    lv2_log_logger_init(&logger_, const_cast<LV2_URID_Map*>(&map), log);
    lv2_atom_forge_init(&forge_, const_cast<LV2_URID_Map*>(&map));
    // At 48000 Hz this is 12000 frames. The floors of one frame here and below also keep the
    // division by rampFrames_ in ApplyControls away from zero.
    checkInterval_ = static_cast<std::uint64_t>(std::max(1.0, rate / kChecksPerSecond));
    rampFrames_ = static_cast<std::uint32_t>(std::max(1.0, rate * kLevelRampSeconds));
    // Starting from the player's own release time means ApplyControls calls the player only once
    // the port asks for something else.
    releaseMs_ = static_cast<float>(player_.Config().releaseSeconds * 1000.0);
}

// Only the pointer is stored. It may be null, so Run and its helpers test each port before using
// it, and unknown port numbers are ignored.
void KavrilonPlugin::ConnectPort(std::uint32_t port, void* data) {
    switch (port) {
        case kControlPort: control_ = static_cast<const LV2_Atom_Sequence*>(data); break;
        case kNotifyPort: notify_ = static_cast<LV2_Atom_Sequence*>(data); break;
        case kOutPort: out_ = static_cast<float*>(data); break;
        case kLevelPort: level_ = static_cast<const float*>(data); break;
        case kReleasePort: release_ = static_cast<const float*>(data); break;
        default: break;
    }
}

// The first check comes a full interval after activation. checkScheduled_ is left alone because a
// request from before may still be waiting.
void KavrilonPlugin::Activate() { framesSinceCheck_ = 0; }

// Notes do not outlast a deactivation.
void KavrilonPlugin::Deactivate() { player_.Controller(120, 0); }

// ---- audio thread ----

void KavrilonPlugin::Run(std::uint32_t frames) {
    // This must come before any other write to the notify port, because the later steps append to
    // the sequence it opens.
    BeginNotify();
    ApplyControls();
    std::uint32_t done = 0;
    if (control_ != nullptr) {
        // An event that would reach past the sequence ends it.
        const auto* end = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&control_->atom)) + control_->atom.size;
        LV2_ATOM_SEQUENCE_FOREACH(control_, event) {
            if (reinterpret_cast<const std::uint8_t*>(&event->body + 1) + event->body.size > end) break;
            // Times are held between the frames already rendered and the block's end: with done at
            // 64 and 256 frames, a stamp of 10 becomes 64 and one of 300 becomes 256. Slice
            // lengths therefore never go negative.
            const auto at = static_cast<std::uint32_t>(std::clamp<std::int64_t>(event->time.frames, done, frames));
            // Audio up to the event is rendered before the event is handled, so a note starts at
            // its own frame and not at the start of the block.
            if (out_ != nullptr && at > done) player_.Process(out_ + done, at - done);
            done = at;
            HandleEvent(*event);
        }
    }
    if (out_ != nullptr && done < frames) player_.Process(out_ + done, frames - done);
    if (out_ != nullptr) ApplyLevel(frames);
    // Written after the events, so a patch:Get in this block is answered in the same block.
    WriteNotify();
    ScheduleCheck(frames);
    if (notifyOpen_) lv2_atom_forge_pop(&forge_, &notifyFrame_);
}

void KavrilonPlugin::ApplyControls() {
    if (level_ != nullptr && *level_ != levelDb_) {
        levelDb_ = *level_;
        targetGain_ = GainOfDb(levelDb_);
        rampLeft_ = rampFrames_;
        // The step starts from the gain reached so far, so a change in the middle of a ramp bends
        // it without a jump.
        rampStep_ = (targetGain_ - gain_) / static_cast<float>(rampFrames_);
    }
    if (release_ != nullptr && *release_ != releaseMs_) {
        releaseMs_ = *release_;
        player_.SetReleaseTime(static_cast<double>(releaseMs_) / 1000.0);
    }
}

// The player plays at unity; the level is applied here, ramped over the
// player's kLevelRampSeconds after a change. At 0 dB the samples pass
// untouched.
void KavrilonPlugin::ApplyLevel(std::uint32_t frames) {
    if (rampLeft_ == 0 && gain_ == 1.0f) return;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The last ramp frame takes the target itself, not the sum, so rounding cannot leave the
        // gain just beside 1 and defeat the early return. From 1 to 0.5 in four frames the gains
        // are 0.875, 0.75, 0.625 and then 0.5.
        if (rampLeft_ > 0) gain_ = --rampLeft_ == 0 ? targetGain_ : gain_ + rampStep_;
        out_[i] *= gain_;
    }
}

void KavrilonPlugin::HandleEvent(const LV2_Atom_Event& event) {
    if (event.body.type == uris_.midiEvent) {
        player_.Midi(reinterpret_cast<const std::uint8_t*>(&event.body + 1), event.body.size);
        return;
    }
    // Both object forms are accepted, atom:Blank being the deprecated one; other atom types are
    // ignored.
    if (event.body.type != uris_.atomObject && event.body.type != uris_.atomBlank) return;
    const auto& object = reinterpret_cast<const LV2_Atom_Object&>(event.body);
    if (object.body.otype == uris_.patchSet) {
        HandlePatchSet(object);
    } else if (object.body.otype == uris_.patchGet) {
        notifyPending_ = true;  // answered with the file and the status
    }
}

void KavrilonPlugin::HandlePatchSet(const LV2_Atom_Object& object) {
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    // A key the message lacks leaves its pointer null, which the tests below rely on. The closing
    // 0 ends the argument list.
    lv2_atom_object_get(&object, uris_.patchProperty, &property, uris_.patchValue, &value, 0);
    if (property == nullptr || property->type != uris_.atomUrid ||
        reinterpret_cast<const LV2_Atom_URID*>(property)->body != uris_.file)
        return;
    if (value == nullptr || (value->type != uris_.atomPath && value->type != uris_.atomString)) return;
    const char* path = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
    // The search stops at the atom's size, so a value without a terminator is not read past its
    // end.
    const std::size_t length = strnlen(path, value->size);
    WorkRequest request;
    // A path of exactly 2048 bytes still fits, since no terminator is stored. A longer one is not
    // copied; the request carries its kind alone and the worker words the message.
    if (length > kMaxMessagePath) {
        request.kind = WorkKind::PathTooLong;
    } else {
        request.kind = WorkKind::Load;
        request.pathSize = static_cast<std::uint32_t>(length);
        std::memcpy(request.text, path, length);
    }
    Schedule(request);
}

void KavrilonPlugin::ScheduleCheck(std::uint32_t frames) {
    framesSinceCheck_ += frames;
    // Frames keep adding up while a check is outstanding, so the next request goes out in the
    // first block after the worker clears the flag, if the interval has passed.
    if (framesSinceCheck_ < checkInterval_ || checkScheduled_.load(std::memory_order_acquire)) return;
    framesSinceCheck_ = 0;
    // Set before the call because a host may run the work at once, inside schedule_work. Setting
    // it afterwards would overwrite the worker's clear and stop all later checks.
    checkScheduled_.store(true, std::memory_order_release);
    WorkRequest request;
    request.kind = WorkKind::Check;
    if (schedule_.schedule_work(schedule_.handle, request.UsedSize(), &request) != LV2_WORKER_SUCCESS)
        checkScheduled_.store(false, std::memory_order_release);
}

void KavrilonPlugin::Schedule(const WorkRequest& request) {
    schedule_.schedule_work(schedule_.handle, request.UsedSize(), &request);
}

void KavrilonPlugin::BeginNotify() {
    notifyOpen_ = false;
    if (notify_ == nullptr) return;
    // On entry the atom's size is the buffer capacity given by the host. Opening the sequence
    // overwrites it, so it is read first.
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(notify_), notify_->atom.size);
    notifyOpen_ = lv2_atom_forge_sequence_head(&forge_, &notifyFrame_, 0) != 0;
}

void KavrilonPlugin::WriteNotify() {
    // When the sequence could not be opened the pending flag stays set, and the answer waits for a
    // later block.
    if (!notifyPending_ || !notifyOpen_) return;
    notifyPending_ = false;
    if (shown_.pathSize > 0) WriteSet(uris_.file, uris_.atomPath, shown_.text, shown_.pathSize);
    WriteSet(uris_.status, uris_.atomString, shown_.text + shown_.pathSize, shown_.statusSize);
}

// A patch:Set of one property to a string value, at the end of the block.
void KavrilonPlugin::WriteSet(LV2_URID property, LV2_URID type, const char* text, std::uint32_t size) {
    LV2_Atom_Forge_Frame frame;
    if (lv2_atom_forge_frame_time(&forge_, 0) == 0) return;
    if (lv2_atom_forge_object(&forge_, &frame, 0, uris_.patchSet) == 0) return;
    lv2_atom_forge_key(&forge_, uris_.patchProperty);
    lv2_atom_forge_urid(&forge_, property);
    lv2_atom_forge_key(&forge_, uris_.patchValue);
    // The size excludes the terminator, which the forge appends itself.
    lv2_atom_forge_typed_string(&forge_, type, text, size);
    lv2_atom_forge_pop(&forge_, &frame);
}

LV2_Worker_Status KavrilonPlugin::WorkResponse(std::uint32_t size, const void* data) {
    // The size is checked before the copy: at least the fixed header, at most the whole struct.
    // The lengths inside are then compared with it, since WriteNotify uses them as offsets into
    // the text.
    if (size < offsetof(WorkReply, text) || size > sizeof(WorkReply)) return LV2_WORKER_ERR_UNKNOWN;
    WorkReply reply;
    std::memcpy(&reply, data, size);
    if (reply.UsedSize() != size) return LV2_WORKER_ERR_UNKNOWN;
    TakeReply(reply);
    return LV2_WORKER_SUCCESS;
}

void KavrilonPlugin::TakeReply(const WorkReply& reply) {
    std::memcpy(&shown_, &reply, reply.UsedSize());
    notifyPending_ = true;
}

// ---- worker thread ----

LV2_Worker_Status KavrilonPlugin::Work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                                       std::uint32_t size, const void* data) {
    if (size < offsetof(WorkRequest, text) || size > sizeof(WorkRequest)) return LV2_WORKER_ERR_UNKNOWN;
    WorkRequest request;
    std::memcpy(&request, data, size);
    if (request.UsedSize() != size) return LV2_WORKER_ERR_UNKNOWN;
    // Held until the reply has been sent, since Save may read the source at the same time.
    const std::lock_guard<std::mutex> lock(sourceMutex_);
    LoadOutcome outcome;
    switch (request.kind) {
        case WorkKind::Load: outcome = source_.Load(std::string(request.text, request.pathSize)); break;
        case WorkKind::Check:
            outcome = source_.CheckForChange();
            // Cleared only once the check is done, so checks cannot pile up in the host's queue.
            checkScheduled_.store(false, std::memory_order_release);
            break;
        case WorkKind::PathTooLong:
            outcome.attempted = true;
            outcome.message = "the instrument file's path is longer than " + std::to_string(kMaxMessagePath) + " bytes";
            break;
        default: return LV2_WORKER_ERR_UNKNOWN;
    }
    if (outcome.loaded) Play();
    Report(outcome, respond, handle);
    return LV2_WORKER_SUCCESS;
}

// Building the state takes place on the calling thread, the worker's or the one restoring, and not
// in Run.
void KavrilonPlugin::Play() { player_.SetState(MakeInstrumentState(source_.Params(), BuildSettings{})); }

void KavrilonPlugin::Report(const LoadOutcome& outcome, LV2_Worker_Respond_Function respond,
                            LV2_Worker_Respond_Handle handle) {
    // An outcome without an attempt leaves neither a log line nor a reply.
    if (!outcome.attempted) return;
    if (outcome.loaded) {
        lv2_log_note(&logger_, "kavrilon: %s\n", outcome.message.c_str());
    } else {
        lv2_log_error(&logger_, "kavrilon: %s\n", outcome.message.c_str());
    }
    const WorkReply reply = MakeReply(outcome.message);
    // Only the used bytes are sent: a 20-byte path and a 30-byte status make 8 + 20 + 30 = 58.
    respond(handle, reply.UsedSize(), &reply);
}

// The path is that of the instrument playing now, which after a failed load need not be the one
// asked for. Each part is clipped to its own limit, and the text array holds both limits together.
WorkReply KavrilonPlugin::MakeReply(const std::string& status) const {
    WorkReply reply;
    const std::string& path = source_.PlayingPath();
    reply.pathSize = Clip(path.size(), kMaxMessagePath);
    std::memcpy(reply.text, path.data(), reply.pathSize);
    reply.statusSize = Clip(status.size(), kMaxStatusText);
    std::memcpy(reply.text + reply.pathSize, status.data(), reply.statusSize);
    return reply;
}
