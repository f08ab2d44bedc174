// The framebuffer, its change counter and its PNG pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "support/scratch_dir.h"

namespace {
// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into the result.
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes from at, highest first, and needs at + 3 to be inside b. Each shifted byte is
// widened to 32 unsigned bits first, since shifting a promoted int by 24 could run into the sign
// bit. Bytes 00 00 02 80 give 2 * 256 + 128 = 640.
std::uint32_t BigEndian(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Runs the body with the current directory switched to dir.
template <typename Body>
void InDirectory(const std::string& dir, Body body) {
    // The old directory is kept so the last step can go back to it. A failed ASSERT returns from
    // this function before the body runs, so the body never writes into the wrong directory.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    body();
    ASSERT_EQ(chdir(old), 0);
}
}  // namespace

TEST(Framebuffer, WritesAreClippedAndCounted) {
    Framebuffer fb;
    const auto before = fb.ChangeCount();
    fb.Set(639, 479, 12);
    EXPECT_EQ(fb.Get(639, 479), 12);
    // Only a difference is checked, so the counter may move by more than one for a write.
    EXPECT_NE(fb.ChangeCount(), before);
    fb.Set(-1, 5, 3);
    fb.Set(640, 5, 3);
    fb.Set(5, 480, 3);
    EXPECT_EQ(fb.Get(-1, 5), 0);
    // The rectangle runs past the right and bottom edges and is cut at 639, 479, so 635, 475 is
    // still painted. Colour 17 wraps to 17 - 16 = 1; it is not limited to 15.
    fb.Fill(630, 470, 700, 500, 17);  // colour kept to 0..15
    EXPECT_EQ(fb.Get(635, 475), 1);
    // Clipping must leave nothing of this rectangle; moving its corners to the nearest edge would
    // paint pixel 0, 0.
    fb.Fill(-50, -50, -10, -10, 4);  // wholly outside
    EXPECT_EQ(fb.Get(0, 0), 0);
}

TEST(Framebuffer, DefaultPaletteHasTheStandardColours) {
    EXPECT_EQ(kDefaultPalette[0].r + kDefaultPalette[0].g + kDefaultPalette[0].b, 0);
    EXPECT_EQ(kDefaultPalette[1].b, 0xAA);
    EXPECT_EQ(kDefaultPalette[9].b, 0xFF);
    EXPECT_EQ(kDefaultPalette[14].r, 0xFF);
    EXPECT_EQ(kDefaultPalette[14].b, 0x55);
    EXPECT_EQ(kDefaultPalette[15].g, 0xFF);
}

TEST(Png, SavesAnIndexedPictureOfTheScreen) {
    ScratchDir dir;
    // SavePng takes no framebuffer and works from the shared Screen(), so earlier drawing is wiped
    // first.
    Screen().Fill(0, 0, 639, 479, 0);
    Screen().Set(3, 4, 14);
    const std::string path = dir.Path("shot.png");
    ASSERT_TRUE(SavePng(path));
    const auto bytes = ReadBytes(path);
    // The PNG signature is 8 bytes and the IHDR chunk 25, followed by at least 16 palette entries
    // of 3 bytes. Stopping here on a short file keeps the fixed offsets below in range.
    ASSERT_GT(bytes.size(), 33u + 16 * 3);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    // Width starts at 16: 8 bytes of signature, 4 of chunk length and 4 of chunk type come before
    // it. Height follows at 20, bit depth at 24 and colour type at 25.
    EXPECT_EQ(BigEndian(bytes, 16), 640u);
    EXPECT_EQ(BigEndian(bytes, 20), 480u);
    EXPECT_EQ(bytes[25], 3);  // palette colour type
    EXPECT_FALSE(SavePng(dir.Path("missing/dir/shot.png")));
    ASSERT_TRUE(SavePng(path, false));
    EXPECT_FALSE(SavePng(path, true));  // exclusive: never replaces
}

TEST(Png, ScreenshotsCountUpAndNeverOverwrite) {
    ScratchDir dir;
    InDirectory(dir.Path(), [&] {
        {
            // Takes the first name of the series in advance. The inner block closes the stream, so
            // its four bytes are on disk before the first screenshot looks for a free name.
            std::ofstream keep("kavrilon-screen-1.png");
            keep << "mine";
        }
        const std::string first = SaveScreenshot();
        const std::string second = SaveScreenshot();
        EXPECT_NE(first, "");
        EXPECT_NE(first, "kavrilon-screen-1.png");
        EXPECT_NE(second, first);
        EXPECT_TRUE(FileExists(first));
        EXPECT_TRUE(FileExists(second));
        EXPECT_EQ(ReadBytes("kavrilon-screen-1.png").size(), 4u);
    });
}
