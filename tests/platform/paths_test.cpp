// Where the program's own directories are, and which ones it refuses.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "support/scratch_dir.h"

namespace {

// Permission bits of the path itself: lstat does not follow a link, and the mask drops the file
// type. A path that cannot be examined gives 0, which matches none of the modes expected below.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Each test sets the variables it needs; the others are unset.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"KAVRILON_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                              "XDG_RUNTIME_DIR", "HOME"}) {
            // The value is copied into a string before unsetenv, because the pointer from getenv
            // need not stay valid after the environment changes.
            if (const char* value = std::getenv(v)) saved_.emplace_back(v, value);
            ::unsetenv(v);
        }
    }
    // Puts back the variables that had a value before the test, replacing whatever the test set.
    void TearDown() override {
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ScratchDir dir;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The Find calls come first, and the check that home does not exist must stay ahead of StateDir(),
// whose default use creates the missing parents as well.
TEST_F(PathsTest, FindingCreatesNothingAndCreatingMakesPrivateDirectories) {
    ::setenv("HOME", dir.Path("home").c_str(), 1);
    EXPECT_EQ(ConfigDir(DirUse::Find), dir.Path("home/.config/kavrilon/"));
    EXPECT_EQ(ConfigFilePath(DirUse::Find), dir.Path("home/.config/kavrilon/kavrilon.cfg"));
    EXPECT_FALSE(FileExists(dir.Path("home")));
    EXPECT_EQ(StateDir(), dir.Path("home/.local/state/kavrilon/"));
    EXPECT_EQ(ModeOf(dir.Path("home/.local/state/kavrilon")), 0700u);
    EXPECT_EQ(TempDir(), dir.Path("home/.cache/kavrilon/tmp/"));
    EXPECT_EQ(ModeOf(dir.Path("home/.cache/kavrilon/tmp")), 0700u);
}

TEST_F(PathsTest, WithoutHomeThePasswordDatabaseHomeIsUsedNeverTmp) {
    // Looks up the effective user, the one whose rights decide file access. HOME is unset by the
    // fixture, so the expected paths can only come from this entry.
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(ConfigDir(DirUse::Find), std::string(pw->pw_dir) + "/.config/kavrilon/");
    EXPECT_EQ(StateDir(DirUse::Find), std::string(pw->pw_dir) + "/.local/state/kavrilon/");
}

TEST_F(PathsTest, ALinkOrAForeignOrOpenDirectoryIsRefusedAndNeverChmodded) {
    const std::string target = dir.Path("target");
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(target.c_str(), dir.Path("link").c_str()), 0);
    ::setenv("KAVRILON_HOME", dir.Path("link").c_str(), 1);
    // An empty string is the refusal. The link leads to a usable directory, so it is refused for
    // being a link.
    EXPECT_EQ(ConfigDir(), "");
    EXPECT_EQ(ConfigFilePath(), "");
    const std::string temp = TempDir();  // a private directory of this run instead
    EXPECT_NE(temp.find("/kavrilon-"), std::string::npos) << temp;
    // The trailing slash is cut off because lstat would follow a link if the path ended in one.
    EXPECT_EQ(ModeOf(temp.substr(0, temp.size() - 1)), 0700u);
    // A chmod through the link would have changed the target from 0755 to 0700.
    EXPECT_EQ(ModeOf(target), 0755u);

    const std::string open = dir.Path("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask, for example 0777 to 0755 under 022, so the open mode
    // is set explicitly.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    ::setenv("KAVRILON_HOME", open.c_str(), 1);
    EXPECT_EQ(StateDir(), "");
    // The directory is left as it was found; refusing it must not include tightening its mode.
    EXPECT_EQ(ModeOf(open), 0777u);

    if (::geteuid() == 0) {  // only root can give a directory away
        const std::string foreign = dir.Path("foreign");
        ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        ::setenv("KAVRILON_HOME", foreign.c_str(), 1);
        EXPECT_EQ(ConfigDir(), "");
    }
}

// The same path is tried first as missing and then as a regular file, so the order of the steps
// matters: the first check has to run before the file is written.
TEST_F(PathsTest, ProgramHomeMustBeADirectoryWhenItExists) {
    ::setenv("KAVRILON_HOME", dir.Path("file").c_str(), 1);
    EXPECT_TRUE(ProgramHomeIsUsable());  // missing: made when written
    ASSERT_TRUE(WriteFileAtomically(dir.Path("file"), "x", 1));
    EXPECT_FALSE(ProgramHomeIsUsable());
    EXPECT_EQ(ConfigDir(), "");
    ::setenv("KAVRILON_HOME", dir.Path().c_str(), 1);
    EXPECT_TRUE(ProgramHomeIsUsable());
    // KAVRILON_HOME is used as the directory itself, without the .config/kavrilon part that is
    // added below HOME.
    EXPECT_EQ(ConfigDir(), dir.Path());
}

}  // namespace
