/*
 * File access for the rest of the program: whole-file and positioned reads, replacement of a file
 * in one step, and name and wildcard handling. Names given by callers pass through
 * NormalizeSeparators before they reach the system. ReplacingFile writes to a temporary file
 * beside the target: Open creates it, Append and WriteAt fill it, Commit renames it over the
 * target, and Abandon or the destructor removes it. Open temporaries are also listed in gTempSlots
 * for RemoveTemporariesNow. Many failures leave their reason in a per-thread string that
 * LastFileError returns.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace {

// One per thread, and success does not clear it, so it means something only right after a call
// that failed and sets it.
thread_local std::string tLastError;

// The result is false so that callers can write "call == 0 || FailWithErrno(errno)" as one
// expression.
bool FailWithErrno(int err) {
    tLastError = std::strerror(err);
    return false;
}

}  // namespace

const std::string& LastFileError() { return tLastError; }

void SetFileError(const std::string& reason) { tLastError = reason; }

std::string NotRegularReason(unsigned mode) {
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

// Compares device and inode after following links, so two spellings of a path or two hard links
// count as one file. If either cannot be examined, the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(NormalizeSeparators(a).c_str(), &sa) == 0 && ::stat(NormalizeSeparators(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsDirectory(const std::string& name) {
    struct stat st {};
    return ::stat(NormalizeSeparators(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string NormalizeSeparators(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as an existing
// name.
bool FileExists(const std::string& name) {
    if (name.empty()) return false;
    struct stat st {};
    return ::lstat(NormalizeSeparators(name).c_str(), &st) == 0;
}

// Follows links and gives no size for directories or devices. The last file error is left
// untouched.
std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(NormalizeSeparators(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

namespace {

bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // errno 0 marks the end of the file, which read itself does not report as an error;
        // ReadOpenFile uses it to choose its message.
        if (n == 0) errno = 0;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

// Joins the sizes for a message: 17002 and 16487 become "17002 or 16487", and three sizes become
// "a, b or c".
std::string SizesText(const std::vector<std::uint64_t>& sizes) {
    std::string text;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) text += i + 1 == sizes.size() ? " or " : ", ";
        text += std::to_string(sizes[i]);
    }
    return text;
}

// The whole of an open regular file whose size is accepted.
std::optional<std::vector<std::uint8_t>> ReadOpenFile(int fd, const std::vector<std::uint64_t>& sizes) {
    struct stat st {};
    // Asks the open descriptor, not the path, so the type and size belong to the very file that is
    // read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        FailWithErrno(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        SetFileError(NotRegularReason(st.st_mode));
        return std::nullopt;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // An empty list accepts every size.
    if (!sizes.empty() && std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
        SetFileError("its size is " + std::to_string(size) + " bytes, not " + SizesText(sizes));
        return std::nullopt;
    }
    // The size is fixed here: bytes added to the file later are not read, and a file that shrinks
    // makes ReadAll fail.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (!ReadAll(fd, data.data(), data.size())) {
        if (errno == 0) SetFileError("the file became shorter while it was read");
        else FailWithErrno(errno);
        return std::nullopt;
    }
    return data;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadFileOfSize(const std::string& path,
                                                        const std::vector<std::uint64_t>& sizes) {
    if (path.empty()) {
        SetFileError("the name is empty");
        return std::nullopt;
    }
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, so the type check can
    // refuse it; O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(NormalizeSeparators(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        FailWithErrno(errno);
        return std::nullopt;
    }
    auto result = ReadOpenFile(fd, sizes);
    ::close(fd);
    return result;
}

bool ReadOnlyFile::Open(const std::string& path) {
    // Closing first lets one object be opened again and again, and a failed open leaves it closed
    // with size 0. No error text is set here.
    Close();
    if (path.empty()) return false;
    const int fd = ::open(NormalizeSeparators(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void ReadOnlyFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

// Returns the number of bytes read, which is less than size only at the end of the file. An error
// gives -1 even when some bytes have already arrived. pread takes its own offset, so calls do not
// disturb each other's position.
long ReadOnlyFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
    if (fd_ < 0) return -1;
    std::size_t done = 0;
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (done < size) {
        const ssize_t n = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
    ReplacingFile file;
    // If a step fails, the destructor removes the temporary file and the target stays as it was;
    // the reason set by that step survives.
    return file.Open(path) && file.Append(data, size) && file.Commit();
}

namespace {

constexpr char kTempPrefix[] = ".kavrilon-";
constexpr char kTempSuffix[] = ".tmp";
// Six characters out of 36 make about 2.2 billion names. IsTempName relies on this length too.
constexpr std::size_t kTempRandomLength = 6;
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;

// The temporary names of open ReplacingFiles, for a signal handler to remove.
// A slot is taken with its flag and its name is written before it is marked
// ready, so the handler only ever reads whole names.
struct TempSlot {
    std::atomic<int> state{0};  // 0 free, 1 being written, 2 ready
    std::array<char, 4096> path{};
};
std::array<TempSlot, 64> gTempSlots;

// Returns -1 for a name that does not fit with its end byte or when all 64 slots are taken. The
// file is still usable then, but RemoveTemporariesNow does not know it.
int RegisterTemp(const std::string& path) {
    if (path.size() >= gTempSlots[0].path.size()) return -1;
    for (std::size_t i = 0; i < gTempSlots.size(); ++i) {
        int expected = 0;
        // Moving from 0 to 1 claims the slot for this thread alone; the handler skips it until it
        // reaches 2.
        if (!gTempSlots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(gTempSlots[i].path.data(), path.c_str(), path.size() + 1);
        // The release store pairs with the acquire load in RemoveTemporariesNow: whoever sees 2
        // also sees the complete name.
        gTempSlots[i].state.store(2, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1;
}

// Resets the caller's slot to -1, so a second call cannot free a slot that someone else has taken
// since.
void UnregisterTemp(int& slot) {
    if (slot >= 0) gTempSlots[static_cast<std::size_t>(slot)].state.store(0, std::memory_order_release);
    slot = -1;
}

// The kernel's random bytes (std::random_device would first ask the
// processor which generators it has, at a cost under a hypervisor).
std::string RandomPart() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kTempRandomLength];
    // A failed or short result falls back to std::random_device.
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device rd;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(rd());
    }
    std::string s;
    // The remainder picks one of 36 characters: byte 255 gives 255 - 252 = 3, the letter d.
    for (const unsigned char b : bytes) s += kChars[b % (sizeof kChars - 1)];
    return s;
}

bool IsTempName(const std::string& name) {
    const std::size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
    // The length must be 10 + 6 + 4 = 20; the six characters in the middle are not checked.
    return name.size() == prefix + kTempRandomLength + suffix && name.compare(0, prefix, kTempPrefix) == 0 &&
           name.compare(name.size() - suffix, suffix, kTempSuffix) == 0;
}

}  // namespace

// Meant for a signal handler, so it does nothing but load atomics and call unlink, and takes no
// lock or memory. The slots keep their state.
void RemoveTemporariesNow() {
    for (TempSlot& slot : gTempSlots) {
        if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.path.data());
    }
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Fail() {
    FailWithErrno(errno);
    return false;
}

bool ReplacingFile::Open(const std::string& target) {
    // Drops an unfinished earlier file, so the object can be reused.
    Abandon();
    if (target.empty()) {
        SetFileError("the name is empty");
        return false;
    }
    target_ = NormalizeSeparators(target);
    // A replaced file keeps its permission bits; a new one gets 0666 less the umask.
    struct stat old {};
    const bool replaces = ::stat(target_.c_str(), &old) == 0;
    if (replaces && !S_ISREG(old.st_mode)) {
        SetFileError(NotRegularReason(old.st_mode));
        return false;
    }
    // Only a name already taken is worth another draw; any other error ends the loop at once.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        // The temporary file sits in the target's directory because rename cannot move a file to
        // another file system.
        temp_ = DirectoryPart(target_) + kTempPrefix + RandomPart() + kTempSuffix;
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    size_ = 0;
    if (fd_ < 0) {
        Fail();
        temp_.clear();
        return false;
    }
    slot_ = RegisterTemp(temp_);
    // fchmod ignores the umask, so the old bits arrive exactly, unlike the mode passed to open.
    if (replaces && ::fchmod(fd_, old.st_mode & 0777) != 0) {
        // Saved first because the close and unlink in Abandon may overwrite errno.
        const int err = errno;
        Abandon();
        return FailWithErrno(err);
    }
    return true;
}

// Appends at the highest offset written so far, so going back with WriteAt to fill in a header
// does not move the end.
bool ReplacingFile::Append(const void* data, std::size_t size) { return WriteAt(size_, data, size); }

bool ReplacingFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    // On a closed file the loop is skipped and the result is false, without a new error text.
    while (fd_ >= 0 && done < size) {
        const ssize_t n = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) SetFileError("the temporary file is shorter than what was written");
        if (n < 0) Fail();
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool ReplacingFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (fd_ >= 0 && done < size) {
        const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so it is reported as a full disk instead of looping
        // forever.
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return Fail();
        done += static_cast<std::size_t>(n);
    }
    if (fd_ < 0) return false;
    // With size_ at 100, writing 44 bytes at offset 0 leaves 100, while 20 bytes at offset 90 make
    // it 110.
    size_ = std::max<std::uint64_t>(size_, offset + size);
    return true;
}

bool ReplacingFile::Commit() {
    if (fd_ < 0) return false;
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    bool ok = ::fsync(fd_) == 0 || Fail();
    // close stands before "&& ok" so that it runs even after a failed fsync.
    ok = (::close(fd_) == 0 || Fail()) && ok;
    fd_ = -1;
    if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0 || Fail();
    if (!ok) ::unlink(temp_.c_str());
    // The slot is freed only after the rename or unlink, so a signal in between still finds the
    // temporary name.
    UnregisterTemp(slot_);
    temp_.clear();
    return ok;
}

void ReplacingFile::Abandon() {
    // After Commit fd_ is -1, so the destructor has nothing to remove.
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.c_str());
    UnregisterTemp(slot_);
    fd_ = -1;
    temp_.clear();
}

// Removes temporaries left behind by runs that ended early. The age limit spares files that
// another running copy is still writing.
void ReplacingFile::RemoveStale(const std::string& directory) {
    const std::string dir = NormalizeSeparators(directory);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return;
    const std::time_t now = std::time(nullptr);
    // "out" becomes "out/", "out/" stays, and an empty directory leaves bare names in the current
    // one.
    const std::string prefix = dir.empty() ? std::string() : (dir.back() == '/' ? dir : dir + "/");
    while (const dirent* e = ::readdir(d)) {
        if (!IsTempName(e->d_name)) continue;
        const std::string path = prefix + e->d_name;
        struct stat st {};
        // lstat keeps links from being followed, and files of other users are passed over.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now - st.st_mtime > kStaleSeconds) ::unlink(path.c_str());
    }
    ::closedir(d);
}

// Creates the last component only, with mode 0777 less the umask. A directory that already exists
// counts as failure.
bool MakeDirectory(const std::string& path) {
    return ::mkdir(NormalizeSeparators(path).c_str(), 0777) == 0 || FailWithErrno(errno);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(NormalizeSeparators(path).c_str()) == 0 || FailWithErrno(errno);
}

bool HasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

// Upper and lower case match each other. With "*.kvx" and "a.b.kvx", the first dot matches but k
// fails against b, so the star takes one character more until the second dot fits.
bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // Iterative match with backtracking to the last '*'.
    std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    // The casts matter: tolower is undefined for the negative values a plain char can hold.
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Keeps the final separator, so this part followed by NamePart gives the whole path again; a bare
// name gives an empty string.
std::string DirectoryPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DropExtension(const std::string& path) {
    const std::size_t start = path.size() - NamePart(path).size();
    const std::size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a directory: "v1.2/song" stays whole, while "dir/a.b.kvx"
    // becomes "dir/a.b".
    if (dot == std::string::npos || dot < start) return path;
    return path.substr(0, dot);
}

// Returns bare names without the directory, subdirectories included. A directory that cannot be
// opened gives an empty list, the same as no match.
std::vector<std::string> FindMatches(const std::string& pattern) {
    const std::string norm = NormalizeSeparators(pattern);
    const std::string dir = DirectoryPart(norm);
    const std::string mask = NamePart(norm);
    std::vector<std::string> found;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return found;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (WildcardMatch(mask, name)) found.push_back(name);
    }
    ::closedir(d);
    // readdir promises no order, so sorting makes the result repeatable; it goes by character
    // codes, capitals before small letters.
    std::sort(found.begin(), found.end());
    return found;
}
