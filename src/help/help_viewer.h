// The help viewer.
#pragma once

// Shows the help file at the topic; value is the viewer's extra argument
// (0 when opened from a screen's F1 key).
void ShowHelp(int topic, int value);
