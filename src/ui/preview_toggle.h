// The "Preview"/"Test" toggle: a small framed button whose label is bright
// while the card plays. Whatever it says, it switches the test tone; the
// screen does that when the toggle fires and then redraws the label:
//
//     if (PreviewToggle(toggle, in.pointer, hot)) {
//         ToggleTestTone();
//         DrawPreviewToggleLabel(toggle, SoundPlaying());
//     }
#pragma once

#include "ui/controls.h"

enum class ToggleLabel { Preview, Test };

struct PreviewToggleSpec {
    int id = 0;        // the button's id for the screen's HotControl
    int x = 0, y = 0;  // top-left text position
    ToggleLabel label = ToggleLabel::Preview;
};

// The label (colour 10 while playing, else 2) and the frame (x - 2, y) to
// (x + 51, y + 13) in colour 9.
void DrawPreviewToggle(const PreviewToggleSpec& toggle, bool playing);
// The label alone, in the colour of the new state.
void DrawPreviewToggleLabel(const PreviewToggleSpec& toggle, bool playing);
// The push-button protocol: highlighted in colour 4 while the pointer is
// over it; true once the mouse buttons pressed over it are released.
bool PreviewToggle(const PreviewToggleSpec& toggle, const PointerState& pointer, HotControl& hot);
