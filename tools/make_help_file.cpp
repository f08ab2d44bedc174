// Writes the help file kavrilon.hlp from the plain-text sources of its
// topics (data-src/help/NN-*.txt, one per topic in topic order):
//
//     make_help_file OUTPUT TOPIC0.txt ... TOPIC16.txt
//
// The file starts with 18 little-endian 16-bit offsets; topic k is stored as
// plain text between 36 + offset k and 36 + offset k + 1. Every line ends in
// CR LF: the viewer ends a line at a CR or LF and skips the pair. The build
// fails when a topic is over 4096 bytes or the file over 30001 bytes.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kTopics = 17;
constexpr std::size_t kTopicMaxBytes = 4096;
constexpr std::size_t kFileMaxBytes = 30001;

bool ReadText(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Any line end (LF, CR LF or CR) becomes CR LF; a tab becomes blanks.
std::string WithPairedLineEnds(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n') {
            out += "\r\n";
        } else if (c == '\t') {
            out += "    ";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != kTopics + 2) {
        std::cerr << "usage: make_help_file OUTPUT followed by the " << kTopics << " topic texts (got "
                  << argc - 2 << ")\n";
        return 1;
    }
    std::vector<unsigned char> table;
    std::string body;
    for (int k = 0; k < kTopics; ++k) {
        std::string text;
        if (!ReadText(argv[k + 2], text)) {
            std::cerr << "make_help_file: cannot read " << argv[k + 2] << "\n";
            return 1;
        }
        text = WithPairedLineEnds(text);
        if (text.size() > kTopicMaxBytes) {
            std::cerr << "make_help_file: " << argv[k + 2] << " is " << text.size() << " bytes, over "
                      << kTopicMaxBytes << "\n";
            return 1;
        }
        table.push_back(static_cast<unsigned char>(body.size() & 0xFF));
        table.push_back(static_cast<unsigned char>(body.size() >> 8));
        body += text;
    }
    table.push_back(static_cast<unsigned char>(body.size() & 0xFF));
    table.push_back(static_cast<unsigned char>(body.size() >> 8));
    if (table.size() + body.size() > kFileMaxBytes) {
        std::cerr << "make_help_file: the help file would be " << table.size() + body.size() << " bytes, over "
                  << kFileMaxBytes << "\n";
        return 1;
    }
    const std::string temp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        if (!out) {
            std::cerr << "make_help_file: cannot write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[1]) != 0) {
        std::cerr << "make_help_file: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
