// Reading only regular files, replacing files safely, and the reasons of failures.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives 0 for a path that can't be examined; the mask drops the file type and keeps the
// permission, set-id and sticky bits.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, and the tests compare with sorted lists.
    std::sort(names.begin(), names.end());
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(FilesTest, ReadsRefuseWhatIsNotARegularFileWithoutWaiting) {
    // A blocking open of a FIFO for reading waits until a writer appears, and there is none here;
    // the one-second bound below checks that the read doesn't get into that wait.
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(MakeDirectory(dir.Path("sub")));
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.Path("fifo"), "is a FIFO, not a regular file"},
        {dir.Path("sub"), "Is a directory"},
        {"/dev/null", "is a device, not a regular file"},
        {dir.Path("missing"), "No such file or directory"},
        {"", "the name is empty"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ReadFileOfSize(c.path, {}).has_value()) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
        EXPECT_EQ(LastFileError(), c.reason) << c.path;
    }
}

TEST_F(FilesTest, AReadOfTheWrongSizeSaysWhichSizesAreAccepted) {
    ASSERT_TRUE(WriteFileAtomically(dir.Path("f"), "12345", 5));
    EXPECT_FALSE(ReadFileOfSize(dir.Path("f"), {17002, 16487}));
    EXPECT_EQ(LastFileError(), "its size is 5 bytes, not 17002 or 16487");
    EXPECT_FALSE(ReadFileOfSize(dir.Path("f"), {29}));
    EXPECT_EQ(LastFileError(), "its size is 5 bytes, not 29");
    EXPECT_EQ(ReadFileOfSize(dir.Path("f"), {5}).value().size(), 5u);
}

TEST_F(FilesTest, ReplacingAFileKeepsItsPermissionBitsAndANewOneFollowsTheUmask) {
    const std::string kept = dir.Path("private.kvx");
    ASSERT_TRUE(WriteFileAtomically(kept, "old", 3));
    // The second write puts a new file in place of the old one, so these bits survive only if they
    // are carried over.
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically(kept, "new", 3));
    EXPECT_EQ(ModeOf(kept), 0600u);
    EXPECT_EQ(Contents(kept), "new");

    // 0666 without the bits of 027 is 0640. The umask belongs to the whole process, so it is put
    // back right after the write.
    const mode_t old = ::umask(027);
    ASSERT_TRUE(WriteFileAtomically(dir.Path("fresh.kvx"), "x", 1));
    ::umask(old);
    EXPECT_EQ(ModeOf(dir.Path("fresh.kvx")), 0640u);
}

TEST_F(FilesTest, ALongNameCanBeWrittenAndTheTemporaryNameIsShortAndRecognisable) {
    // Common file systems allow 255 bytes in a name. A temporary name made by adding more than 5
    // bytes to this one would be too long, so it has to be independent of the target's.
    const std::string name = dir.Path(std::string(246, 'n') + ".wav");  // a 250-byte name
    ReplacingFile file;
    ASSERT_TRUE(file.Open(name)) << LastFileError();
    const std::vector<std::string> during = Names(dir.Path());
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind(".kavrilon-", 0), 0u) << during[0];
    EXPECT_FALSE(FileExists(name));  // nothing under the final name before the commit
    ASSERT_TRUE(file.Append("abc", 3));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Contents(name), "abc");
    EXPECT_EQ(Names(dir.Path()).size(), 1u);
}

TEST_F(FilesTest, AnExistingTargetThatIsNotARegularFileIsRefused) {
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(MakeDirectory(dir.Path("sub")));
    ReplacingFile file;
    EXPECT_FALSE(file.Open(dir.Path("fifo")));
    EXPECT_EQ(LastFileError(), "is a FIFO, not a regular file");
    EXPECT_FALSE(file.Open(dir.Path("sub")));
    EXPECT_EQ(LastFileError(), "Is a directory");
    EXPECT_FALSE(file.Open(dir.Path("missing-dir/out.wav")));
    EXPECT_EQ(LastFileError(), "No such file or directory");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"fifo", "sub"}));
}

TEST_F(FilesTest, StaleTemporariesOlderThanADayAreRemovedAndNothingElse) {
    const std::time_t twoDaysAgo = std::time(nullptr) - 2 * 24 * 60 * 60;
    auto make = [&](const std::string& name, bool old) {
        ASSERT_TRUE(WriteFileAtomically(dir.Path(name), "x", 1));
        if (!old) return;
        // Sets access and modification time; files not marked old keep the present time.
        const utimbuf times{twoDaysAgo, twoDaysAgo};
        ASSERT_EQ(::utime(dir.Path(name).c_str(), &times), 0);
    };
    make(".kavrilon-abc123.tmp", true);   // a killed build's: removed
    make(".kavrilon-def456.tmp", false);  // a build under way: kept
    // Old, and with the right start and ending, but the middle is longer than the six characters
    // of the removed name, so it stays.
    make(".kavrilon-toolongname.tmp", true);
    make("user.tmp", true);
    make("song.wav", true);
    ReplacingFile::RemoveStale(dir.Path() + "/");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{".kavrilon-def456.tmp", ".kavrilon-toolongname.tmp",
                                                          "song.wav", "user.tmp"}));
}

TEST_F(FilesTest, TheSignalPathRemovesTheTemporaryFilesOfOpenReplacements) {
    ReplacingFile a, b;
    ASSERT_TRUE(a.Open(dir.Path("a.wav")));
    ASSERT_TRUE(b.Open(dir.Path("b.wav")));
    EXPECT_EQ(Names(dir.Path()).size(), 2u);
    // Both files go in one call while a and b still count as open, which is why abandoning b and
    // committing a must cope with a missing file.
    RemoveTemporariesNow();
    EXPECT_TRUE(Names(dir.Path()).empty());
    b.Abandon();
    EXPECT_FALSE(a.Commit());  // its file is gone: the commit fails and the target is not made
    EXPECT_FALSE(FileExists(dir.Path("a.wav")));
}

TEST_F(FilesTest, SameFileFollowsLinksAndTellsDifferentFilesApart) {
    ASSERT_TRUE(WriteFileAtomically(dir.Path("a"), "x", 1));
    // Same contents as the first file, so equal data isn't enough to count as the same file.
    ASSERT_TRUE(WriteFileAtomically(dir.Path("b"), "x", 1));
    ASSERT_EQ(::symlink(dir.Path("a").c_str(), dir.Path("link").c_str()), 0);
    EXPECT_TRUE(SameFile(dir.Path("a"), dir.Path("link")));
    EXPECT_TRUE(SameFile(dir.Path("a"), dir.Path() + "/./a"));
    EXPECT_FALSE(SameFile(dir.Path("a"), dir.Path("b")));
    EXPECT_FALSE(SameFile(dir.Path("a"), dir.Path("missing")));
}

// A full disk: a 64 KiB tmpfs where the machine allows mounting one, else a
// file-size limit in a child process.
TEST_F(FilesTest, AFullDiskLeavesThePreviousFileAndNoTemporaryAndSaysWhy) {
    const std::string disk = dir.Path("disk");
    ASSERT_TRUE(MakeDirectory(disk));
    // Mounting needs privileges, so a refusal is no failure and the test goes on with the
    // file-size limit.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") == 0) {
        const std::string target = disk + "/out.wav";
        ASSERT_TRUE(WriteFileAtomically(target, "previous", 8));
        // Four times the size of the disk, so the write runs out of space part way.
        const std::vector<char> big(256 * 1024, 'x');
        EXPECT_FALSE(WriteFileAtomically(target, big.data(), big.size()));
        EXPECT_EQ(LastFileError(), "No space left on device");
        EXPECT_EQ(Contents(target), "previous");
        EXPECT_EQ(Names(disk), (std::vector<std::string>{"out.wav"}));
        // A directory in use as a mount point can't be removed, so this comes before the scratch
        // directory goes away.
        ASSERT_EQ(::umount(disk.c_str()), 0);
        return;
    }
    const std::string target = disk + "/out.wav";
    ASSERT_TRUE(WriteFileAtomically(target, "previous", 8));
    // An ordinary process can't raise a lowered hard limit again, so the limit is confined to a
    // child.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // By default, exceeding the limit kills the process with SIGXFSZ; with the signal ignored,
        // the write fails with EFBIG, whose text is the one expected below.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<char> big(64 * 1024, 'x');
        // A failed expectation in the child would not reach the parent's test run, so the outcome
        // becomes the exit status; _exit leaves without running handlers inherited from the
        // parent.
        const bool failed = !WriteFileAtomically(target, big.data(), big.size());
        ::_exit(failed && LastFileError() == "File too large" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child worked in the same directory, so the parent sees whatever it left.
    EXPECT_EQ(Contents(target), "previous");
    EXPECT_EQ(Names(disk), (std::vector<std::string>{"out.wav"}));
}

}  // namespace
