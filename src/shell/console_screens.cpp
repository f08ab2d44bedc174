/*
 * Writes the usage and closing screens as runs of coloured text through a ConsoleWriter, and
 * separately waits for a key on the terminal. Both screen functions pick a colour, write text and
 * end with Finish, which resets the colours and flushes the stream. The colour switch is fixed
 * when the writer is made, so the same screen code gives plain text when it is off. The key wait
 * works on standard input directly and uses no writer.
 */
#include "shell/console_screens.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kAuthor = "the Kavrilon project team";
const char* const kFirstAddress = "team@kavrilon.example";
const char* const kSecondAddress = "bugs@kavrilon.example";
// Both lines must stay the same length, because the closing screen sizes its star border from the
// first one alone.
const char* const kDedication[2] = {
    "  To everyone who ever heard a sound and wondered  ",
    "  what it was made of: this one is for you.        ",
};

// ANSI sequences for the console colours the screens use.
const char* AnsiFor(int c) {
    // Each sequence begins with 0, which clears earlier attributes, so plain text after a bold
    // heading does not stay bold. Colour 7 has no case of its own and takes the default.
    switch (c) {
        case 15: return "\033[0;1;37m";
        case 11: return "\033[0;1;36m";
        case 14: return "\033[0;1;33m";
        default: return "\033[0;37m";
    }
}

void AuthorLines(ConsoleWriter& w) {
    w.Colour(7) << "Written by: ";
    w.Colour(11) << kAuthor << "\n";
    w.Colour(7) << "Email adress:  ";
    w.Colour(11) << kFirstAddress;
    w.Colour(7) << " or ";
    w.Colour(11) << kSecondAddress << "\n";
}

}  // namespace

ConsoleWriter& ConsoleWriter::Colour(int c) {
    if (colours_) out_ << AnsiFor(c);
    return *this;
}

ConsoleWriter& ConsoleWriter::operator<<(const char* text) {
    out_ << text;
    return *this;
}

void ConsoleWriter::Finish() {
    if (colours_) out_ << "\033[0m";
    out_.flush();
}

bool StdoutWantsColours() {
    const char* noColor = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as unset, so colours stay on for a terminal in that case.
    return ::isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || noColor[0] == '\0');
}

void WriteUsageScreen(ConsoleWriter& w) {
    w.Colour(15) << "                            Orvella 2.1\n";
    w.Colour(11) << "\n";
    AuthorLines(w);
    w << "\n";
    w.Colour(15) << "KAVRILON.EXE  [file1.kvx [file2 [note [-smprate]]]]\n\n";
    w << " file1.kvx";
    w.Colour(7) << " - the program will open the .KVX file at start\n";
    w.Colour(15) << " file2";
    w.Colour(7) << "     - the program will generate the .WAV file using instrument parameters";
    w.Colour(15) << " note";
    w.Colour(7) << "      - note what program will make (eg. C-4 or Ab3 or C#5)\n";
    w.Colour(15) << " -smprate";
    w.Colour(7) << "  - is a number from 1 to 7 : \"1\" - 11025 Hz,\"2\" - 16744 Hz,\n"
                   "             \"3\" - 22050 Hz,\"4\" - 33488 Hz,\"5\" - 44100 Hz,\"6\" - 48000 Hz,\n"
                   "             \"7\" - 64000 Hz. You have to put in front of number a \"-\".\n"
                   "\"file1.kvx\" can contain wildcards. In that case \"file2\" will be the path to\n"
                   " the new .WAV files. Parametes between [] are optional.\n\n";
    w.Colour(15) << "Examples:\n";
    w.Colour(7) << "1.  KAVRILON.EXE                -the program will run with interface\n"
                   "2.  KAVRILON.EXE choir_4.kvx    -the program will open the file \"choir_4.kvx\"\n"
                   "                                  first and after that will run with interface\n"
                   "3.  KAVRILON.EXE choir_4.kvx choir_4.wav F-4 -5  -the program will make the\n"
                   "         .wav file,note F-4, sample rate 44100Hz\n"
                   "4.  KAVRILON.EXE c:\\KVX\\*.kvx C:\\WAVS\\ C-5 -6    -the program will generate all\n"
                   "         .wav files, note C-5, sample rate 48000Hz in C:\\WAVS\\ directory\n";
    w.Finish();
}

void WriteClosingScreen(ConsoleWriter& w, bool withDedication) {
    w.Colour(15) << "\n                            Orvella 2.1\n";
    w.Colour(11) << "\n";
    AuthorLines(w);
    w << "\n\n";
    if (withDedication) {
        // The 6 covers the three stars on each side of a line: 51 characters of text give a border
        // of 57.
        const std::string stars(std::strlen(kDedication[0]) + 6, '*');
        w.Colour(11) << stars.c_str() << "\n";
        for (const char* line : kDedication) {
            w.Colour(11) << "***";
            w.Colour(14) << line;
            w.Colour(11) << "***\n";
        }
        w.Colour(11) << stars.c_str() << "\n\n";
    }
    w.Finish();
}

void WaitForKeyOnTerminal() {
    if (::isatty(STDIN_FILENO) != 1) return;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    // Without ICANON a key arrives before Enter is pressed, and without ECHO it is not printed.
    // ISIG is left alone, so Ctrl+C still raises its signal.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // One byte is enough for read to return, and with VTIME at 0 there is no timeout, so the wait
    // lasts until a key comes.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char c = 0;
    // The result does not matter: the saved terminal settings are put back whether a key was read
    // or not.
    [[maybe_unused]] const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
