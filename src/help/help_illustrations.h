// The pictures of the help pages that explain harmonics, the start screen's
// voice cells and the voice editor.
#pragma once

// Draws the picture of the topic, if it has one (value 0 selects the
// pictures of the pages; no other set exists).
void DrawHelpIllustration(int topic, int value);
