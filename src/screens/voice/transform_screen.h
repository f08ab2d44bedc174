// The transform screen of one voice (frequency modulation or a crossfade
// toward the modulator bank).
#pragma once

void TransformScreen(int voice);
