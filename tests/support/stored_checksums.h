// Checksums kept in text files beside the tests ("name checksum" per line),
// for results that must not change unnoticed: rendered sounds, pictures of
// the screens. Setting KAVRILON_UPDATE_GOLDEN=1 rewrites them on purpose
// after a change that is meant to alter the result.
#pragma once

#include <sys/file.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

inline std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < count; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

inline std::string HexChecksum(std::uint64_t sum) {
    std::ostringstream text;
    text << std::hex << sum;
    return text.str();
}

inline bool UpdatingStoredChecksums() { return std::getenv("KAVRILON_UPDATE_GOLDEN") != nullptr; }

inline std::map<std::string, std::string> ParseChecksums(std::istream& in) {
    std::map<std::string, std::string> sums;
    std::string name, sum;
    while (in >> name >> sum) sums[name] = sum;
    return sums;
}

inline std::map<std::string, std::string> ReadChecksums(const std::string& path) {
    std::ifstream in(path);
    return ParseChecksums(in);
}

// Sets one entry of the file and keeps the others. The file is locked while
// it is read and rewritten, so tests running in parallel processes can each
// store their own entry.
inline bool StoreChecksum(const std::string& path, const std::string& name, const std::string& sum) {
    std::FILE* file = std::fopen(path.c_str(), "a+");
    if (file == nullptr) return false;
    const int fd = fileno(file);
    bool ok = flock(fd, LOCK_EX) == 0;
    if (ok) {
        std::rewind(file);
        std::string text;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
        std::istringstream in(text);
        std::map<std::string, std::string> sums = ParseChecksums(in);
        sums[name] = sum;
        std::string out;
        for (const auto& [key, value] : sums) out += key + ' ' + value + '\n';
        ok = ftruncate(fd, 0) == 0 && std::fwrite(out.data(), 1, out.size(), file) == out.size() &&
             std::fflush(file) == 0;
    }
    return std::fclose(file) == 0 && ok;
}
