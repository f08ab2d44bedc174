// The files `make install` puts beside the program: the desktop entry, the
// MIME type of parameter files, the icons and the manual page.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "params/param_file.h"
#include "support/scratch_dir.h"

namespace {

// Set by the build, so the tests find the source tree from any working directory.
const std::string kSource = KAVRILON_SOURCE_DIR;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string and no
// error, so callers check the size or look for expected text.
std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command, its output into a file; returns the exit status and the output.
int RunShell(const std::string& command, const ScratchDir& dir, std::string& output) {
    const std::string log = dir.Path("log.txt");
    // Both output streams go into the log, so a caller that expects empty output also notices
    // warnings. The next run in the same directory overwrites it.
    const int status = std::system((command + " > '" + log + "' 2>&1").c_str());
    output = Text(log);
    // A shell ended by a signal gives -1, which no exit status (0 to 255) can be mistaken for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallFiles, TheDesktopEntryIsValidAndOpensInstrumentFiles) {
    ScratchDir dir;
    std::string output;
    // Looks for the tool first, so that a machine without it gets the hint below and not a report
    // of a bad desktop entry.
    ASSERT_EQ(RunShell("command -v desktop-file-validate", dir, output), 0)
        << "desktop-file-validate is missing: tools/install-deps.sh installs it";
    const std::string entry = kSource + "/desktop/kavrilon.desktop";
    EXPECT_EQ(RunShell("desktop-file-validate '" + entry + "'", dir, output), 0) << output;
    EXPECT_EQ(output, "");
    const std::string text = Text(entry);
    // The line breaks on both sides demand the complete line, not a part of a longer one.
    EXPECT_NE(text.find("\nExec=kavrilon %f\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=kavrilon\n"), std::string::npos);
    EXPECT_NE(text.find("\nMimeType=application/x-kavrilon-instrument;\n"), std::string::npos);
}

TEST(InstallFiles, TheMimeTypeKnowsParameterFilesByNameAndSignature) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.Path("mime/packages"));
    // update-mime-database reads the packages directory and writes its results beside it, so
    // working on a copy leaves the system's own database alone.
    std::filesystem::copy_file(kSource + "/desktop/kavrilon.xml", dir.Path("mime/packages/kavrilon.xml"));
    std::string output;
    ASSERT_EQ(RunShell("update-mime-database '" + dir.Path("mime") + "'", dir, output), 0) << output;
    EXPECT_NE(Text(dir.Path("mime/globs2")).find("application/x-kavrilon-instrument:*.kvx"), std::string::npos);
    // Both layouts begin with the signature's length byte and the signature.
    const std::string signature = std::string(1, static_cast<char>(std::strlen(kParamSignature))) + kParamSignature;
    const std::string magic = Text(dir.Path("mime/magic"));
    // In the generated file a section heading holds the priority, here 50, and then the type.
    EXPECT_NE(magic.find("[50:application/x-kavrilon-instrument]"), std::string::npos);
    EXPECT_NE(magic.find(signature), std::string::npos);
}

TEST(InstallFiles, IconsAtEverySizeAndAManualPageWithoutWarnings) {
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string n = std::to_string(size);
        const std::string png = Text(kSource + "/desktop/icons/hicolor/" + n + "x" + n + "/apps/kavrilon.png");
        // A PNG header holds the width in bytes 16 to 19, so the size is asserted before those
        // bytes are read.
        ASSERT_GT(png.size(), 24u) << size;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // The step through unsigned char keeps bytes above 127 from turning into negative numbers.
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])); };
        // The width is stored with its highest byte first: for 256 the bytes are 0, 0, 1, 0, and 1
        // << 8 gives 256.
        EXPECT_EQ(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), static_cast<std::uint32_t>(size));
    }
    ScratchDir dir;
    std::string output;
    // With -z groff formats the page but prints nothing, and -ww turns on all warnings, so the log
    // must stay empty.
    EXPECT_EQ(RunShell("groff -man -Tutf8 -ww -z '" + kSource + "/doc/kavrilon.1'", dir, output), 0);
    EXPECT_EQ(output, "");
}

// The installed manual page names the files under the prefix of the install.
TEST(InstallFiles, TheInstalledManualPageNamesTheRealPrefix) {
    ScratchDir dir;
    const std::string prefix = dir.Path("opt/kv");
    std::string output;
    // Installs only the manual component, from the finished build directory into the scratch
    // prefix.
    ASSERT_EQ(RunShell("cmake --install '" + std::string(KAVRILON_BUILD_DIR) + "' --prefix '" + prefix +
                       "' --component manual", dir, output), 0) << output;
    const std::string page = Text(prefix + "/share/man/man1/kavrilon.1");
    // An empty page would pass the next check, so it is ruled out first.
    ASSERT_FALSE(page.empty());
    // The placeholder must be gone everywhere; the loop then checks that the real prefix stands in
    // front of each path.
    EXPECT_EQ(page.find("PREFIX"), std::string::npos);
    for (const char* file : {"/share/kavrilon/kavrilon.hlp", "/share/kavrilon/examples/", "/share/doc/kavrilon/"}) {
        EXPECT_NE(page.find(prefix + file), std::string::npos) << file;
    }
    EXPECT_EQ(RunShell("groff -man -Tutf8 -ww -z '" + prefix + "/share/man/man1/kavrilon.1'", dir, output), 0);
    EXPECT_EQ(output, "");
}

}  // namespace
