// PNG pictures of the framebuffer (F12 and the tests).
#include <png.h>

#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/framebuffer.h"

namespace {
// libpng reports an error by longjmp, which lands at the setjmp below and returns false; the
// caller keeps ownership of file. png and info are not changed after that setjmp, so both can
// still be destroyed there.
bool WritePng(std::FILE* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kFrameWidth, kFrameHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i].red = kDefaultPalette[static_cast<std::size_t>(i)].r;
        palette[i].green = kDefaultPalette[static_cast<std::size_t>(i)].g;
        palette[i].blue = kDefaultPalette[static_cast<std::size_t>(i)].b;
    }
    // The palette has to be set before png_write_info, which writes it ahead of the rows.
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    const std::uint8_t* pixels = Screen().Pixels();
    for (int y = 0; y < kFrameHeight; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels + y * kFrameWidth));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

// With exclusive, the x mode makes fopen fail when the file already exists, and that file is left
// untouched.
bool SavePng(const std::string& path, bool exclusive) {
    std::FILE* file = std::fopen(path.c_str(), exclusive ? "wbx" : "wb");
    if (!file) return false;
    const bool written = WritePng(file);
    // fclose flushes the last buffered bytes, so a full disk may show up only here; an incomplete
    // picture is removed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

std::string SaveScreenshot() {
    static int next = 1;
    // Skip names already taken; the exclusive open also loses no race.
    for (int tries = 0; tries < 100000; ++tries, ++next) {
        const std::string name = "kavrilon-screen-" + std::to_string(next) + ".png";
        if (FileExists(name)) continue;
        if (SavePng(name, true)) {
            // The return skips the loop's own increment: after saving number 3, the next call
            // starts at 4.
            ++next;
            return name;
        }
        if (!FileExists(name)) return "";  // cannot write here at all
    }
    return "";
}
