/*
 * Drives one plug-in instance the way a music host would. SetPath, GetProperties and Midi append
 * events to the control buffer; Run plays a block with them, delivers the worker's replies,
 * collects notifications and empties the buffer for the next block. Work the plug-in schedules
 * travels through requests_ to the worker thread, and its answers wait in responses_ until the
 * next Run picks them up. The counters requested_ and done_ tell WaitForWorker whether work is
 * outstanding. URI mapping and the log are reached from both threads, so each has its own mutex.
 */
#include "lv2_host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <optional>

#include "support/allocation_hook.h"

namespace lv2_test {

namespace {

constexpr const char kPluginUri[] = "urn:kavrilon:lv2:instrument";
constexpr const char kFileUri[] = "urn:kavrilon:lv2:file";
constexpr const char kStatusUri[] = "urn:kavrilon:lv2:status";

}  // namespace

bool MessageRing::Push(std::uint32_t size, const void* data) {
    // A message is refused whole, never truncated; a full ring also refuses, leaving the queued
    // messages untouched.
    if (size > kSize) return false;
    {
        std::lock_guard lock(mutex_);
        if (count_ == slots_.size()) return false;
        // The first free slot lies count_ places after the oldest, wrapping round: head_ 30 with 5
        // queued gives 35 % 32 = slot 3.
        Slot& s = slots_[(head_ + count_) % slots_.size()];
        s.size = size;
        std::memcpy(s.data.data(), data, size);
        ++count_;
    }
    ready_.notify_one();
    return true;
}

bool MessageRing::Pop(Slot& out, bool wait) {
    std::unique_lock lock(mutex_);
    // One bounded wait without a predicate: a timeout or spurious wakeup falls through to the
    // empty check and returns false. The bound lets WorkerLoop look at stop_ again even when no
    // message comes.
    if (wait && count_ == 0) ready_.wait_for(lock, std::chrono::milliseconds(20));
    if (count_ == 0) return false;
    const Slot& s = slots_[head_];
    out.size = s.size;
    std::memcpy(out.data.data(), s.data.data(), s.size);
    head_ = (head_ + 1) % slots_.size();
    --count_;
    return true;
}

Host::Host(double rate) : rate_(rate) {
    rateOption_ = static_cast<float>(rate);
    const LV2_URID atomInt = Map(LV2_ATOM__Int), atomFloat = Map(LV2_ATOM__Float);
    // The options hold the addresses of members, so those must live as long as the instance may
    // read them. The all-zero entry ends the list.
    options_ = {
        {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__maxBlockLength), sizeof maxBlock_, atomInt, &maxBlock_},
        {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__nominalBlockLength), sizeof nominalBlock_, atomInt, &nominalBlock_},
        {LV2_OPTIONS_INSTANCE, 0, Map(LV2_PARAMETERS__sampleRate), sizeof rateOption_, atomFloat, &rateOption_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    featureStore_ = {{LV2_URID__map, &map_},
                     {LV2_URID__unmap, &unmap_},
                     {LV2_WORKER__schedule, &schedule_},
                     {LV2_LOG__log, &log_},
                     {LV2_OPTIONS__options, options_.data()},
                     {LV2_BUF_SIZE__boundedBlockLength, nullptr}};
    // These pointers point into featureStore_, which must therefore not grow or be reassigned
    // afterwards. The null pointer after them ends the array, as LV2 requires.
    for (const LV2_Feature& f : featureStore_) features_.push_back(&f);
    features_.push_back(nullptr);

    world_ = lilv_world_new();
    lilv_world_load_all(world_);  // LV2_PATH names the build tree's lv2 directory
    LilvNode* uri = lilv_new_uri(world_, kPluginUri);
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    // Leaving here or after a failed instantiation keeps instance_ null, so Ok() is false and no
    // worker thread exists to join.
    if (plugin_ == nullptr) return;
    instance_ = lilv_plugin_instantiate(plugin_, rate, features_.data());
    if (instance_ == nullptr) return;
    worker_ = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    lv2_atom_forge_init(&forge_, &map_);
    // The indices must match the port numbering in the plug-in's Turtle. The ports stay connected
    // to these members, so a change to level or release is seen by the next run.
    lilv_instance_connect_port(instance_, 0, control_.data());
    lilv_instance_connect_port(instance_, 1, notify_.data());
    lilv_instance_connect_port(instance_, 2, out_.data());
    lilv_instance_connect_port(instance_, 3, &level);
    lilv_instance_connect_port(instance_, 4, &release);
    ResetControl();
    // Started only after instance_ and worker_ are set, because WorkerLoop reads both without a
    // lock.
    workerThread_ = std::thread([this] { WorkerLoop(); });
    lilv_instance_activate(instance_);
}

Host::~Host() {
    if (instance_ != nullptr) {
        lilv_instance_deactivate(instance_);
        // The worker leaves its loop after the current job or wait, dropping requests still
        // queued. It must be joined before the instance is freed, since work() runs inside that
        // instance.
        stop_ = true;
        workerThread_.join();
        lilv_instance_free(instance_);
    }
    lilv_world_free(world_);
}

LV2_URID Host::Map(const char* uri) { return MapUri(this, uri); }

LV2_URID Host::MapUri(LV2_URID_Map_Handle h, const char* uri) {
    auto& self = *static_cast<Host*>(h);
    std::lock_guard lock(self.mapMutex_);
    // IDs start at 1 because 0 means no URID; the third new URI gets 3 and sits in uris_[2]. For a
    // known URI emplace changes nothing and the existing ID is returned.
    auto [it, added] = self.ids_.emplace(uri, static_cast<LV2_URID>(self.uris_.size() + 1));
    // Each string has its own heap object, so pointers handed out by UnmapUri stay valid when the
    // vector grows.
    if (added) self.uris_.push_back(std::make_unique<std::string>(uri));
    return it->second;
}

const char* Host::UnmapUri(LV2_URID_Unmap_Handle h, LV2_URID urid) {
    auto& self = *static_cast<Host*>(h);
    std::lock_guard lock(self.mapMutex_);
    return urid >= 1 && urid <= self.uris_.size() ? self.uris_[urid - 1]->c_str() : nullptr;
}

LV2_Worker_Status Host::Schedule(LV2_Worker_Schedule_Handle h, std::uint32_t size, const void* data) {
    auto& self = *static_cast<Host*>(h);
    // Counted before the push: otherwise the worker could finish the job first, or WaitForWorker
    // could miss a request already queued. A refused push takes the count back.
    self.requested_.fetch_add(1);
    if (self.requests_.Push(size, data)) return LV2_WORKER_SUCCESS;
    self.requested_.fetch_sub(1);
    return LV2_WORKER_ERR_NO_SPACE;
}

// Called from inside work() on the worker thread. Replies pile up until Run takes them, and a full
// ring is reported to the plug-in as no space.
LV2_Worker_Status Host::Respond(LV2_Worker_Respond_Handle h, std::uint32_t size, const void* data) {
    auto& self = *static_cast<Host*>(h);
    return self.responses_.Push(size, data) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
}

void Host::WorkerLoop() {
    auto slot = std::make_unique<MessageRing::Slot>();
    while (!stop_) {
        if (!requests_.Pop(*slot, true)) continue;
        worker_->work(lilv_instance_get_handle(instance_), Respond, this, slot->size, slot->data.data());
        // Raised after work() returns, so once WaitForWorker succeeds the replies are already
        // queued. They still need a Run to reach the plug-in.
        done_.fetch_add(1);
    }
}

bool Host::WaitForWorker(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (done_.load() < requested_.load()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int Host::LogPrintf(LV2_Log_Handle h, LV2_URID type, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const int n = LogVprintf(h, type, fmt, ap);
    va_end(ap);
    return n;
}

int Host::LogVprintf(LV2_Log_Handle h, LV2_URID type, const char* fmt, va_list ap) {
    auto& self = *static_cast<Host*>(h);
    char text[4096];
    // Longer messages are cut to 4095 characters, while the returned n is the full formatted
    // length.
    const int n = std::vsnprintf(text, sizeof text, fmt, ap);
    const char* uri = UnmapUri(h, type);
    std::string name = uri != nullptr ? uri : "";
    // Keeps the part after '#', such as "Error". Without a '#', npos + 1 wraps to 0 and the whole
    // name stays.
    name = name.substr(name.find('#') + 1);
    std::lock_guard lock(self.logMutex_);
    self.log_lines_.push_back({name, text});
    return n;
}

std::vector<LogLine> Host::Log() const {
    std::lock_guard lock(logMutex_);
    return log_lines_;
}

bool Host::LogHas(const std::string& type, const std::string& text) const {
    for (const LogLine& l : Log())
        if (l.type == type && l.text.find(text) != std::string::npos) return true;
    return false;
}

// Restarts the forge at the beginning of the buffer and opens an event sequence counted in frames.
// The sequence is never popped: the forge updates its size with each write, so the buffer is valid
// whenever Run hands it over.
void Host::ResetControl() {
    lv2_atom_forge_set_buffer(&forge_, control_.data(), control_.size());
    lv2_atom_forge_sequence_head(&forge_, &sequence_, 0);
}

// Appends a patch:Set event naming the file property and its new path. Events land in call order,
// so calls for one block must use non-decreasing frames.
void Host::SetPath(const std::string& path, std::uint32_t frame) {
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_object(&forge_, &object, 0, Map(LV2_PATCH__Set));
    lv2_atom_forge_key(&forge_, Map(LV2_PATCH__property));
    lv2_atom_forge_urid(&forge_, Map(kFileUri));
    lv2_atom_forge_key(&forge_, Map(LV2_PATCH__value));
    lv2_atom_forge_path(&forge_, path.c_str(), static_cast<std::uint32_t>(path.size()));
    // Closes the object, so that the next event becomes its sibling in the sequence and not part
    // of its body.
    lv2_atom_forge_pop(&forge_, &object);
}

void Host::GetProperties(std::uint32_t frame) {
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_object(&forge_, &object, 0, Map(LV2_PATCH__Get));
    lv2_atom_forge_pop(&forge_, &object);
}

void Host::Midi(std::initializer_list<std::uint8_t> bytes, std::uint32_t frame) {
    const std::vector<std::uint8_t> b(bytes);
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_atom(&forge_, static_cast<std::uint32_t>(b.size()), Map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge_, b.data(), static_cast<std::uint32_t>(b.size()));  // pads to 8 bytes
}

const float* Host::Run(std::uint32_t frames) {
    auto* notify = reinterpret_cast<LV2_Atom*>(notify_.data());
    // An output atom port must announce its capacity before each run, here 65536 - 8 = 65528
    // bytes; the plug-in overwrites this header with its own sequence. Map can allocate, so this
    // comes before counting starts.
    notify->type = Map(LV2_ATOM__Chunk);
    notify->size = static_cast<std::uint32_t>(notify_.size() - sizeof(LV2_Atom));
    const std::size_t before = allocation_hook::Count();
    std::optional<allocation_hook::Counting> counting;
    if (countAllocations_) counting.emplace();
    lilv_instance_run(instance_, frames);
    // The replies of the work done meanwhile, on the audio thread as hosts do.
    while (responses_.Pop(runSlot_)) worker_->work_response(lilv_instance_get_handle(instance_), runSlot_.size, runSlot_.data.data());
    if (worker_->end_run != nullptr) worker_->end_run(lilv_instance_get_handle(instance_));
    // Counting ends before ReadNotify, whose strings and vectors allocate on the host's behalf.
    counting.reset();
    if (countAllocations_) allocationsInRun_ += static_cast<long>(allocation_hook::Count() - before);
    ReadNotify();
    // Drops the events just played, so each reaches the plug-in in one block only. The returned
    // audio is valid until the next Run.
    ResetControl();
    return out_.data();
}

void Host::ReadNotify() {
    const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify_.data());
    // A type other than Sequence, such as the Chunk set by Run, means there are no events to read.
    if (seq->atom.type != Map(LV2_ATOM__Sequence)) return;
    LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
        if (ev->body.type != Map(LV2_ATOM__Object)) continue;
        const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
        if (obj->body.otype != Map(LV2_PATCH__Set)) continue;
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(obj, Map(LV2_PATCH__property), &property, Map(LV2_PATCH__value), &value, 0);
        if (property == nullptr || value == nullptr) continue;
        const LV2_URID key = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
        const std::string text(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)));
        if (key == Map(kStatusUri)) statuses_.push_back(text);
        if (key == Map(kFileUri)) files_.push_back(text);
    }
}

void Host::RunFrames(std::size_t frames, std::vector<float>& out) {
    while (frames > 0) {
        // 600 frames run as 256, 256 and 88. Each block is copied out before the next one
        // overwrites it.
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(frames, 256));
        const float* b = Run(n);
        out.insert(out.end(), b, b + n);
        frames -= n;
    }
}

bool Host::RunUntilStatus(const std::string& text, double seconds) {
    // Statuses that arrived before the call are skipped, so an old match cannot satisfy the wait.
    const std::size_t seen = statuses_.size();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        Run(256);
        for (std::size_t i = seen; i < statuses_.size(); ++i)
            if (statuses_[i].find(text) != std::string::npos) return true;
        // Gives the worker thread time between blocks, since blocks here run faster than real
        // time.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

// lilv asks for control values by symbol while saving. An unknown symbol yields null with size and
// type 0.
const void* Host::PortValue(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type) {
    auto& self = *static_cast<Host*>(user);
    *size = sizeof(float);
    *type = self.Map(LV2_ATOM__Float);
    if (std::strcmp(symbol, "level") == 0) return &self.level;
    if (std::strcmp(symbol, "release") == 0) return &self.release;
    *size = 0;
    *type = 0;
    return nullptr;
}

void Host::SetPortValue(const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t type) {
    auto& self = *static_cast<Host*>(user);
    // Values that are not floats are ignored and leave the port as it was.
    if (size != sizeof(float) || type != self.Map(LV2_ATOM__Float)) return;
    if (std::strcmp(symbol, "level") == 0) std::memcpy(&self.level, value, sizeof(float));
    if (std::strcmp(symbol, "release") == 0) std::memcpy(&self.release, value, sizeof(float));
}

bool Host::SaveState(const std::string& dir) {
    const std::string d = dir + "/";
    // No scratch directory is given; the same directory serves for copies, links and the saved
    // state.
    LilvState* state = lilv_state_new_from_instance(plugin_, instance_, &map_, nullptr, d.c_str(), d.c_str(), d.c_str(),
                                                    PortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                    features_.data());
    if (state == nullptr) return false;
    const int rc = lilv_state_save(world_, &map_, &unmap_, state, nullptr, d.c_str(), "state.ttl");
    lilv_state_free(state);
    return rc == 0;
}

bool Host::RestoreState(const std::string& stateFile) {
    LilvState* state = lilv_state_new_from_file(world_, &map_, nullptr, stateFile.c_str());
    if (state == nullptr) return false;
    // Restoring reports no result, so true means only that the state file could be loaded, not
    // that the plug-in accepted its contents.
    lilv_state_restore(state, instance_, SetPortValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

}  // namespace lv2_test
