// Layers only include downward: every #include of a file under src/ names a
// header of its own layer or of a layer it may use, and only the platform
// layer includes SDL2 and libpng.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// One row of the layer table. The folder is compared with the first part of a path under src/.
// Permissions are not inherited: synth uses params and params uses platform, yet synth may include
// only platform/files.h from there, so whatever a layer needs has to be listed in its own row.
struct Layer {
    std::string_view folder;
    // What its files may include besides their own layer: a folder of src/,
    // or a single header ("platform/files.h").
    std::vector<std::string_view> uses;
};

// Bottom to top. The screens and the help viewer form one layer.
const std::vector<Layer> kLayers = {
    {"platform", {}},
    {"params", {"platform"}},
    {"synth", {"params", "platform/files.h"}},
    {"ui", {"params", "platform"}},
    {"player", {"synth", "params", "platform/files.h", "platform/processors.h"}},
    {"audio", {"player", "synth", "params", "platform"}},
    {"screens", {"help", "audio", "ui", "player", "synth", "params", "platform"}},
    {"help", {"screens", "audio", "ui", "player", "synth", "params", "platform"}},
    {"shell", {"screens", "help", "audio", "ui", "player", "synth", "params", "platform"}},
    {"plugin", {"player", "synth", "params", "platform/files.h"}},
};

// System headers that only the platform layer may include.
const std::regex kPlatformOnlyHeader(R"(^(SDL2?/.*|SDL.*\.h|png\.h|pngconf\.h)$)");

// Group 1 is the opening delimiter, which tells system headers from project ones, and group 2 the
// header's path. Blanks around the # are accepted, and the anchor at the line start keeps an
// include behind // from matching.
const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");

// Gives null for a folder that is not in the table. The pointer refers into kLayers, which lives
// as long as the program.
const Layer* LayerOf(std::string_view folder) {
    for (const Layer& l : kLayers)
        if (l.folder == folder) return &l;
    return nullptr;
}

// An entry covers itself and whatever lies below it as a folder. The slash check keeps "platform"
// from covering "platformx/y.h", and the length comparison before it keeps the index inside the
// string.
bool Covers(std::string_view use, const std::string& header) {
    if (header == use) return true;
    return header.size() > use.size() && header.compare(0, use.size(), use) == 0 && header[use.size()] == '/';
}

bool MayInclude(const Layer& layer, const std::string& header) {
    if (Covers(layer.folder, header)) return true;
    return std::any_of(layer.uses.begin(), layer.uses.end(), [&](std::string_view u) { return Covers(u, header); });
}

// One line per forbidden include of the sources under root ("ui/x.cpp:3
// includes synth/y.h"), and one per file outside every layer.
std::vector<std::string> LayerViolations(const fs::path& root) {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        // Other file types, such as ui/notes.txt in the test below, are passed over whatever they
        // contain.
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const fs::path rel = fs::relative(e.path(), root);
        const Layer* layer = LayerOf(rel.begin()->string());
        const std::string name = rel.generic_string();
        // A file directly under the root has a path of one part and belongs to no layer. Such
        // files are reported once and their includes are not read.
        if (layer == nullptr || std::distance(rel.begin(), rel.end()) < 2) {
            found.push_back(name + " is in no layer");
            continue;
        }
        std::ifstream in(e.path());
        std::string line;
        // The count starts at 1 and also advances over lines without an include, so it is the
        // line's real number in the file.
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, kInclude)) continue;
            const std::string header = m[2];
            const bool system = m[1] == "<";
            // A system header is refused only if it is on the platform-only list and the file is
            // outside platform: <vector> passes in ui, <SDL.h> does not. Quoted headers go by the
            // layer table.
            const bool allowed = system ? layer->folder == "platform" || !std::regex_match(header, kPlatformOnlyHeader)
                                        : MayInclude(*layer, header);
            if (!allowed) found.push_back(name + ":" + std::to_string(n) + " includes " + header);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& line : v) s += "  " + line + "\n";
    return s;
}

TEST(LayerIncludes, EverySourceIncludesOnlyItsOwnLayerAndTheLayersItUses) {
    const fs::path src = fs::path(KAVRILON_SOURCE_DIR) / "src";
    // Stops here when the source directory is wrong, since a tree without sources would give no
    // violations and pass.
    ASSERT_TRUE(fs::is_directory(src / "platform")) << src;
    const std::vector<std::string> v = LayerViolations(src);
    EXPECT_TRUE(v.empty()) << "includes against the layer order:\n" << Lines(v);
}

// The check itself, on a small tree of sources.
TEST(LayerIncludes, FindsEveryKindOfForbiddenInclude) {
    ScratchDir dir;
    const fs::path root = dir.Path("src");
    // The folders are made first because ofstream does not create them. The temporary stream
    // closes at the end of its statement, so the text is on disk before the tree is scanned.
    const auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("platform/window.cpp", "#include <SDL.h>\n#include <png.h>\n#include \"platform/window.h\"\n");
    write("params/p.h", "#include \"platform/files.h\"\n#include \"synth/table.h\"\n");
    write("synth/s.cpp", "#include \"platform/files.h\"\n#include \"platform/paths.h\"\n#include \"params/p.h\"\n");
    // The second line has blanks around the # and must still be found; the third is commented out
    // and must not be.
    write("ui/u.h", "#include <vector>\n  #  include \"synth/build_types.h\"\n// #include \"audio/a.h\"\n");
    write("ui/u.cpp", "#include <SDL2/SDL.h>\n#include \"ui/u.h\"\n#include \"platform/x.h\"\n");
    write("audio/a.cpp", "#include \"ui/u.h\"\n#include \"synth/s.h\"\n");
    write("screens/voice/v.cpp", "#include \"help/h.h\"\n#include \"shell/main_loop.h\"\n");
    write("help/h.cpp", "#include \"screens/voice/v.h\"\n#include \"platformx/y.h\"\n");
    write("shell/m.cpp", "#include \"screens/voice/v.h\"\n#include <SDL.h>\n");
    // An empty file is enough, because the layer is checked before any line is read.
    write("tools/t.cpp", "");
    write("loose.h", "");
    write("ui/notes.txt", "#include \"shell/x.h\"\n");

    // Kept in sorted order, as the whole lists are compared element by element.
    const std::vector<std::string> expected = {
        "audio/a.cpp:1 includes ui/u.h",
        "help/h.cpp:2 includes platformx/y.h",
        "loose.h is in no layer",
        "params/p.h:2 includes synth/table.h",
        "screens/voice/v.cpp:2 includes shell/main_loop.h",
        "shell/m.cpp:2 includes SDL.h",
        "synth/s.cpp:2 includes platform/paths.h",
        "tools/t.cpp is in no layer",
        "ui/u.cpp:1 includes SDL2/SDL.h",
        "ui/u.h:2 includes synth/build_types.h",
    };
    EXPECT_EQ(LayerViolations(root), expected) << Lines(LayerViolations(root));
}

}  // namespace
