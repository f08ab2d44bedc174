// Shots of the screen: a picture of the framebuffer in the test output
// directory, checked against a checksum of its pixels kept in
// tests/look_checksums.txt, so that no change alters a screen unnoticed.
// KAVRILON_UPDATE_GOLDEN=1 stores the checksums of the pictures as they are.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <source_location>
#include <string>

#include "platform/display.h"
#include "platform/framebuffer.h"
#include "support/stored_checksums.h"

inline const std::string kLookChecksumFile = std::string(KAVRILON_SOURCE_DIR) + "/tests/look_checksums.txt";

// Set when the running test saved the picture of a failure, so that the
// failure listener does not save a second one.
inline bool& FailurePictureSaved() {
    static bool saved = false;
    return saved;
}

inline std::string SaveShot(const std::string& name) {
    std::filesystem::create_directories(KAVRILON_TEST_OUTPUT_DIR);
    const std::string path = std::string(KAVRILON_TEST_OUTPUT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(SavePng(path)) << path;
    return path;
}

inline std::string ScreenChecksum() {
    return HexChecksum(Fnv1a(Screen().Pixels(), static_cast<std::size_t>(kFrameWidth) * kFrameHeight));
}

// Saves the screen as name.png and checks its pixels against the stored checksum.
inline void CheckShot(const std::string& name, std::source_location at = std::source_location::current()) {
    // The checksum file is "name sum" per line: a blank in a name would break it.
    if (name.find_first_of(" \t\n") != std::string::npos) {
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << "a shot's name has no blanks: \"" << name << "\"";
        return;
    }
    const std::string path = SaveShot(name);
    const std::string sum = ScreenChecksum();
    if (UpdatingStoredChecksums()) {
        EXPECT_TRUE(StoreChecksum(kLookChecksumFile, name, sum)) << kLookChecksumFile;
        return;
    }
    const auto stored = ReadChecksums(kLookChecksumFile);
    const auto it = stored.find(name);
    if (it == stored.end()) {
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line()))
            << name << " has no stored checksum (KAVRILON_UPDATE_GOLDEN=1 stores it); picture: " << path;
    } else if (it->second != sum) {
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line()))
            << name << " looks different: checksum " << sum << " instead of " << it->second
                      << "; picture: " << path;
    } else {
        return;
    }
    FailurePictureSaved() = true;
}
