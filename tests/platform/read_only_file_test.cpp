// Reading pieces of a file opened read-only; only regular files open, and
// opening never waits for a writer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/files.h"
#include "support/scratch_dir.h"

TEST(ReadOnlyFile, ReadsPiecesAndStopsAtTheEnd) {
    ScratchDir dir;
    // The unnamed stream is destroyed at the end of the statement, so all ten bytes are written
    // before the file is opened for reading.
    std::ofstream(dir.Path("ten"), std::ios::binary) << "0123456789";
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(dir.Path("ten")));
    EXPECT_EQ(file.Size(), 10u);
    char buf[8] = {};
    EXPECT_EQ(file.ReadAt(2, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "234");
    // Only 10 - 8 = 2 bytes remain, so a short count is returned and not an error.
    EXPECT_EQ(file.ReadAt(8, buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "89");
    // At or past the end the result is 0, which keeps it apart from the -1 of a closed file.
    EXPECT_EQ(file.ReadAt(10, buf, 8), 0);
    EXPECT_EQ(file.ReadAt(1000, buf, 8), 0);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.ReadAt(0, buf, 1), -1);
}

TEST(ReadOnlyFile, RefusesWhatIsNoRegularFile) {
    ScratchDir dir;
    // Nothing opens this pipe for writing, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    ReadOnlyFile file;
    // One object is used for all the paths, so each failed Open must leave it closed and ready for
    // the next.
    for (const std::string& path : {dir.Path(), dir.Path("pipe"), std::string("/dev/null"), dir.Path("missing"),
                                    std::string()}) {
        EXPECT_FALSE(file.Open(path)) << path;
        EXPECT_FALSE(file.IsOpen());
    }
}
