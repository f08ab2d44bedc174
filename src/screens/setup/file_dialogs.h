// The save, load and clear dialogs of the start screen.
#pragma once

#include <string>
#include <vector>

// "Save Params.": asks for the instrument name and a file name, then writes
// the parameter set (the name with ".kvx" added first, as typed second).
void SaveParamsDialog();
// "Load Params.": asks for a file name, confirms, then reads the parameter set.
void LoadParamsDialog();
// Asks "Clear all params. ?" and resets every parameter on "Ok".
void ClearParamsDialog();

// The names a typed file name is tried under when saving, in order: with
// ".kvx" added (unless it already ends in ".kvx", in any case), then as typed.
std::vector<std::string> SaveNameCandidates(const std::string& typed);
