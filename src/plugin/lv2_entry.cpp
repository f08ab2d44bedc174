// The shared object's one exported symbol, lv2_descriptor, and the C entry
// points that forward to the instance.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <cstring>

#include "plugin/kavrilon_plugin.h"

namespace {

// The handle is the pointer Instantiate returned, cast back to the same type. It is not tested for
// null, so these entry points need an instance that was really created.
KavrilonPlugin& Self(LV2_Handle h) { return *static_cast<KavrilonPlugin*>(h); }

// A null from Create passes straight to the host, which takes it as a failed instantiation.
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    return KavrilonPlugin::Create(rate, features);
}

void ConnectPort(LV2_Handle h, std::uint32_t port, void* data) { Self(h).ConnectPort(port, data); }
void Activate(LV2_Handle h) { Self(h).Activate(); }
void Run(LV2_Handle h, std::uint32_t frames) { Self(h).Run(frames); }
void Deactivate(LV2_Handle h) { Self(h).Deactivate(); }
// Ends the ownership the host took from Instantiate. The handle must not be used afterwards.
void Cleanup(LV2_Handle h) { delete static_cast<KavrilonPlugin*>(h); }

LV2_Worker_Status Work(LV2_Handle h, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                       std::uint32_t size, const void* data) {
    return Self(h).Work(respond, handle, size, data);
}
LV2_Worker_Status WorkResponse(LV2_Handle h, std::uint32_t size, const void* data) {
    return Self(h).WorkResponse(size, data);
}

LV2_State_Status Save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t,
                      const LV2_Feature* const* features) {
    return Self(h).Save(store, handle, features);
}
LV2_State_Status Restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, std::uint32_t,
                         const LV2_Feature* const* features) {
    return Self(h).Restore(retrieve, handle, features);
}

// The null is the optional end_run callback, which this plug-in does without.
const LV2_Worker_Interface kWorker = {Work, WorkResponse, nullptr};
const LV2_State_Interface kState = {Save, Restore};

// The tables are constants of the library, so the returned pointers need no freeing and do not
// depend on an instance. Null tells the host that an extension is not supported.
const void* ExtensionData(const char* uri) {
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &kWorker;
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kState;
    return nullptr;
}

const LV2_Descriptor kDescriptor = {kPluginUri, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup,
                                    ExtensionData};

}  // namespace

// Hosts count the index up from 0 until they get null, so index 1 ends the list after a single
// plug-in.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
