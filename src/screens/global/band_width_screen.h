// The band width screen: the effect's switch, its envelope and the voices it applies to.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void BandWidthScreen();
