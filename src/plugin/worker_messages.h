// What run() asks of the worker and what the worker answers: plain bytes
// copied through the host's ring buffers, so they stay small and flat.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest path taken from a patch:Set (longer ones are refused with a
// message), and longest status text sent back.
inline constexpr std::size_t kMaxMessagePath = 2048;
inline constexpr std::size_t kMaxStatusText = 1024;

enum class WorkKind : std::uint32_t {
    Load,         // read the file named in `text` (a patch:Set of the instrument file)
    Check,        // reload the followed file if it changed on disk
    PathTooLong,  // a patch:Set named a path longer than kMaxMessagePath
};

struct WorkRequest {
    WorkKind kind = WorkKind::Check;
    std::uint32_t pathSize = 0;  // bytes of text used, no terminator
    char text[kMaxMessagePath]{};

    std::uint32_t UsedSize() const { return static_cast<std::uint32_t>(offsetof(WorkRequest, text)) + pathSize; }
};

// The file that plays after the work (text[0, pathSize)) and the status
// (text[pathSize, pathSize + statusSize)).
struct WorkReply {
    std::uint32_t pathSize = 0;
    std::uint32_t statusSize = 0;
    char text[kMaxMessagePath + kMaxStatusText]{};

    std::uint32_t UsedSize() const {
        return static_cast<std::uint32_t>(offsetof(WorkReply, text)) + pathSize + statusSize;
    }
};
