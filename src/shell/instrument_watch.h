// Notices that a parameter file changed on disk: replaced by a rename (a new
// file under the name, as a save from the program's window or an editor
// writes it) or rewritten in place. A change is reported once the file has
// looked the same on two looks in a row, so a file still being written is
// not taken half-way.
#pragma once

#include <cstdint>
#include <string>

struct FileLook {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;

    bool operator==(const FileLook&) const = default;
};

FileLook LookAtFile(const std::string& path);

class InstrumentWatch {
public:
    // Nothing is taken yet: the file as it is now is reported by the first
    // look unless Taken says it was dealt with.
    explicit InstrumentWatch(std::string path);

    // One look (every 100 ms or so): true when the file differs from the one
    // last taken and has stayed the same since the previous look. The caller
    // loads it and then calls Taken with the look it loaded from.
    bool Look();
    // The look of the change Look reported.
    const FileLook& Seen() const { return seen_; }
    // The file of this look was dealt with (loaded, or refused with its
    // reason): it is not reported again until it changes.
    void Taken(const FileLook& look) { taken_ = look; }

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    FileLook taken_;
    FileLook seen_;
};
