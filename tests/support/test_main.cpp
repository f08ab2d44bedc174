// Test entry: every test runs with KAVRILON_HOME in a fresh private directory
// so that no test touches the user's configuration or temporary files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    char dir[] = "/tmp/kavrilon-test-XXXXXX";
    const bool made = mkdtemp(dir) != nullptr;
    if (made) setenv("KAVRILON_HOME", dir, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (made) std::filesystem::remove_all(dir, ec);
    return rc;
}
