// The start screen: every voice as a thumbnail and the buttons of the
// whole-instrument screens. The hub of interactive mode.
#pragma once

// Start-screen codes (the main loop adds 1 to codes below 255). A voice cell
// is reported as its 0-based index, a combine request as 2 x VoiceCount + the
// target cell's index.
namespace StartCode {
inline constexpr int VoicesParams = 1000;
inline constexpr int Randomize = 1050;
inline constexpr int MakeInstrument = 1100;
inline constexpr int Resonance = 1150;
inline constexpr int Smoothing = 1200;
inline constexpr int Setup = 1250;
inline constexpr int Flanger = 1260;
inline constexpr int BandWidth = 1270;
inline constexpr int SaveParams = 1300;
inline constexpr int LoadParams = 1350;
inline constexpr int ClearParams = 1360;
inline constexpr int Help = 1370;
inline constexpr int Exit = 255;
}  // namespace StartCode

// Shows the start screen and returns the code of the user's choice.
int RunStartScreen();
