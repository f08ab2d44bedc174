// Combining the marked voice into another voice.
#pragma once

// Combines voice marked into voice target (both 1..VoiceCount). True when the
// target was changed and the user asked to go on editing it.
bool CombineVoices(int marked, int target);
