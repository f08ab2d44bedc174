// Where the plug-in's instrument comes from: the parameter file it follows and
// the image of the instrument that plays. Used off the audio thread only (the
// worker, state save and restore), by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "params/instrument_params.h"

// What identifies one version of a file on disk: an atomic rename gives a new
// inode, a rewrite in place a new modification time or size.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path);

// A parameter image taken from bytes (the session's copy): exactly the
// current 17002-byte layout with the signature; nothing otherwise.
std::optional<InstrumentParams> ParamsFromImage(const void* data, std::size_t size);

struct LoadOutcome {
    bool loaded = false;        // a new instrument is to be played
    bool attempted = false;     // the file was read (a check that found no change reads nothing)
    std::string message;        // for the log and the host: what was done, or why it failed
};

class InstrumentSource {
public:
    // Reads the file and, when it is a parameter file, takes it as the
    // instrument and the file followed from now on. A file that cannot be
    // read changes nothing, except that while no instrument has loaded yet
    // the name is followed, so the file loads once it appears.
    LoadOutcome Load(const std::string& path);
    // Reloads the followed file when its stamp differs from the one last
    // seen; a failed reload is not retried until the file changes again.
    LoadOutcome CheckForChange();
    // Takes an instrument saved in a session, following `path` (may be
    // empty) without reading it.
    void Adopt(const InstrumentParams& params, const std::string& path);

    bool HasInstrument() const { return params_.has_value(); }
    const InstrumentParams& Params() const { return *params_; }
    const std::string& FollowedPath() const { return path_; }
    // The file the instrument that plays was read from ("" for none or the
    // session's copy).
    const std::string& PlayingPath() const { return playingPath_; }

private:
    std::optional<InstrumentParams> params_;
    std::string path_;
    std::string playingPath_;
    FileStamp stamp_;
};
