// The flanger / chorus screen: the eight units, the original depth, the envelope and the feedback.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void FlangerScreen();
