// The usage and closing screens written to the terminal.
#pragma once

#include <ostream>

// Writes text in the 16-colour console's colours: as terminal colours when
// enabled, as plain text otherwise.
class ConsoleWriter {
public:
    ConsoleWriter(std::ostream& out, bool colours) : out_(out), colours_(colours) {}
    ConsoleWriter& Colour(int c);
    ConsoleWriter& operator<<(const char* text);
    void Finish();  // back to the terminal's own colours

private:
    std::ostream& out_;
    bool colours_;
};

// True when stdout is a terminal and NO_COLOR is not set.
bool StdoutWantsColours();

void WriteUsageScreen(ConsoleWriter& w);
// withDedication: the program was started with at most one argument.
void WriteClosingScreen(ConsoleWriter& w, bool withDedication);

// Waits for one key press when stdin is a terminal; returns at once otherwise.
void WaitForKeyOnTerminal();
