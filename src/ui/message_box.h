// A yes/no question with "Ok" and "Cancel" buttons.
#pragma once

#include <string>

// Draws the box with its top row at y and waits for the answer: true for a
// press of any mouse button on "Ok" or Enter, false for "Cancel" or Esc. The
// box stays on the screen; the caller redraws.
bool ConfirmBox(int y, const std::string& question);
