// File services: whole-file reads, safe writes, wildcard directory search.
//
// A call that fails leaves its reason (the system's error text, or the
// reason a reader gave through SetFileError) in LastFileError(), per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// User-given names accept both '/' and '\' as separators.
std::string NormalizeSeparators(const std::string& name);

// True when an entry of that name exists (file, directory or anything else).
bool FileExists(const std::string& name);

// Why the last failed file call of this thread failed ("No such file or
// directory", "its size is 12 bytes, not 17002 or 16487", ...).
const std::string& LastFileError();
void SetFileError(const std::string& reason);

// The reason an entry of this type is refused where a regular file is needed
// ("Is a directory", "is a FIFO", "is a device", ...).
std::string NotRegularReason(unsigned mode);

// True when both names lead to the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// True when the name is an existing directory (links followed).
bool IsDirectory(const std::string& name);

// Size of a regular file, or nothing when it cannot be opened or sized.
std::optional<std::uint64_t> FileSize(const std::string& path);

// Reads a whole file opened read-only, when it is a regular file and its size
// is one of the accepted sizes (any size when the list is empty). The file is
// opened without blocking, so a FIFO or a device is refused, never waited on.
std::optional<std::vector<std::uint8_t>> ReadFileOfSize(const std::string& path,
                                                        const std::vector<std::uint64_t>& sizes);

// A file opened read-only for reading pieces of it. Only regular files are
// opened: a directory, a FIFO or a device is refused, and opening never
// waits for a writer.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile() { Close(); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Closes any open file first; false when the file cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    // Reads up to size bytes at the offset; returns how many were read, or
    // -1 on a read error (0 at or past the end).
    long ReadAt(std::uint64_t offset, void* data, std::size_t size) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Writes the bytes to a temporary name in the target's directory, then
// renames it over the target; on any failure the target is left untouched.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size);

// A file built under a temporary name beside its target, which it replaces
// only on Commit(). Dropped without a commit, the temporary file is removed
// and the target stays as it was; nothing else is ever removed. The
// temporary name is ".kavrilon-XXXXXX.tmp" whatever the target's length, and
// a replaced file's permission bits pass to the new one. While it exists the
// temporary name is known to RemoveTemporariesNow(), so a fatal signal can
// still remove it.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file for the target; false when it cannot, or
    // when the target exists and is not a regular file.
    bool Open(const std::string& target);
    // Appends at the end of what was written so far.
    bool Append(const void* data, std::size_t size);
    // Reads or overwrites bytes at an offset (for passes over the written data).
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size);
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t Size() const { return size_; }
    // Flushes, closes and renames over the target.
    bool Commit();
    // Removes the temporary file; the target is untouched.
    void Abandon();

    // Removes this program's temporary files in the directory ("" for the
    // current one) that are older than a day and belong to the user: what a
    // killed process left behind.
    static void RemoveStale(const std::string& directory);

private:
    bool Fail();

    int fd_ = -1;
    int slot_ = -1;
    std::string temp_;
    std::string target_;
    std::uint64_t size_ = 0;
};

// Removes every temporary file of an open ReplacingFile; safe to call from a
// signal handler.
void RemoveTemporariesNow();

// How many ReplacingFiles RemoveTemporariesNow() knows at once: a build holds
// one at a time, a run has at most 4096 builds at once (--jobs), and the
// thread that started them writes one more at a time; the rest is room.
inline constexpr std::size_t kMostOpenTemporaries = 4096 + 64;

// Creates one directory; false when it exists already or cannot be made.
bool MakeDirectory(const std::string& path);

bool RemoveFile(const std::string& path);

// True when the name contains a wildcard character ('*' or '?').
bool HasWildcard(const std::string& name);

// Case-insensitive match of a DOS-style pattern ('*' any run, '?' one character).
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The directory part of a path, up to and including the last separator
// ("" when there is none), and the name after it.
std::string DirectoryPart(const std::string& path);
std::string NamePart(const std::string& path);
// The name without its extension (the part from the last '.' of the name on).
std::string DropExtension(const std::string& path);

// The entries of the pattern's directory whose names match its last part,
// hidden ones included ("." and ".." excepted), in name order.
std::vector<std::string> FindMatches(const std::string& pattern);
