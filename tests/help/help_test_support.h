// Pieces of the help tests: a help file made by the test, and the data
// directory pointed at it for the test's lifetime.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "support/scratch_dir.h"

// Writes a help file with the given texts as its first topics (the others empty).
inline void WriteHelpFile(const std::string& path, const std::vector<std::string>& topics) {
    std::string table, body;
    for (int k = 0; k <= kHelpTopicCount; ++k) {
        table += static_cast<char>(body.size() & 0xFF);
        table += static_cast<char>(body.size() >> 8);
        if (k < kHelpTopicCount && k < static_cast<int>(topics.size())) body += topics[static_cast<std::size_t>(k)];
    }
    std::ofstream(path, std::ios::binary) << table << body;
}

// KAVRILON_DATA set to a directory while the object lives.
class DataDirScope {
public:
    explicit DataDirScope(const std::string& dir) { ::setenv("KAVRILON_DATA", dir.c_str(), 1); }
    ~DataDirScope() { ::unsetenv("KAVRILON_DATA"); }
    DataDirScope(const DataDirScope&) = delete;
    DataDirScope& operator=(const DataDirScope&) = delete;
};
