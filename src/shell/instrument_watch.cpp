/*
 * Reports a changed file once it has settled, by comparing stat results between calls to Look.
 */
#include "shell/instrument_watch.h"

#include <sys/stat.h>

FileLook LookAtFile(const std::string& path) {
    struct stat st {};
    FileLook look;
    if (::stat(path.c_str(), &st) != 0) return look;
    look.exists = true;
    look.device = st.st_dev;
    look.inode = st.st_ino;
    look.size = static_cast<std::uint64_t>(st.st_size);
    look.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    look.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return look;
}

InstrumentWatch::InstrumentWatch(std::string path) : path_(std::move(path)) { seen_ = LookAtFile(path_); }

bool InstrumentWatch::Look() {
    const FileLook now = LookAtFile(path_);
    const bool steady = now == seen_;
    seen_ = now;
    // Two equal looks in a row are needed, so a file that differs from the last look waits for a
    // later call.
    return steady && now.exists && now != taken_;
}
