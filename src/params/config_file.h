// The 29-byte configuration file "kavrilon.cfg".
#pragma once

#include <string>

bool LoadConfig(const std::string& path);
bool SaveConfig(const std::string& path);
