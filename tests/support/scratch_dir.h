// A scratch directory for one test, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp overwrites the six X's in place, so the template must be a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string Path(const std::string& name = "") const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
