/*
 * Keeps the playing instrument's parameters together with the path followed and the stamp last
 * seen there. A check compares a fresh stamp with the stored one and goes through Load only when
 * they differ. Parameters are read into a local copy first, so a failed read leaves the playing
 * instrument untouched.
 */
#include "plugin/instrument_source.h"

#include <sys/stat.h>

#include <cstring>

#include "params/param_file.h"
#include "platform/files.h"

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    FileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = static_cast<std::uint64_t>(st.st_size);
    // Whole seconds and the remainder become one nanosecond count: 2 s and 5 ns give 2000000005.
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

std::optional<InstrumentParams> ParamsFromImage(const void* data, std::size_t size) {
    if (data == nullptr || size != kParamFileSize) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t length = std::strlen(kParamSignature);
    // The first byte holds the signature's length and the text starts at the second.
    if (bytes[0] != length || std::memcmp(bytes + 1, kParamSignature, length) != 0) return std::nullopt;
    InstrumentParams p;
    std::memcpy(&p, data, sizeof p);
    return p;
}

LoadOutcome InstrumentSource::Load(const std::string& path) {
    // The stamp is taken before the read: a change during the read is then
    // seen by the next check.
    const FileStamp stamp = StampOf(path);
    InstrumentParams p = DefaultParams();
    LoadOutcome out;
    out.attempted = true;
    if (!ReadParamImage(path, p)) {
        out.message = "cannot load " + path + ": " + LastFileError();
        if (!params_) {
            path_ = path;
            stamp_ = stamp;
        } else if (path == path_) {
            // Recording the stamp of the failed version stops each check from reading it again; a
            // failure on another path leaves the followed file alone.
            stamp_ = stamp;
        }
        return out;
    }
    params_ = p;
    path_ = path;
    playingPath_ = path;
    stamp_ = stamp;
    out.loaded = true;
    out.message = "loaded " + path;
    return out;
}

LoadOutcome InstrumentSource::CheckForChange() {
    if (path_.empty()) return {};
    const FileStamp now = StampOf(path_);
    if (now == stamp_) return {};
    if (!now.exists) {
        // Storing the absent stamp reports the loss once, and the file's return then counts as a
        // change.
        stamp_ = now;
        LoadOutcome out;
        out.attempted = true;
        out.message = path_ + " is gone; the instrument as last loaded plays on";
        return out;
    }
    return Load(path_);
}

void InstrumentSource::Adopt(const InstrumentParams& params, const std::string& path) {
    params_ = params;
    path_ = path;
    playingPath_.clear();
    stamp_ = StampOf(path);
}
