// The text of "kavrilon --help" and "kavrilon --version".
#pragma once

#include <ostream>

inline constexpr const char* kVersionText = "kavrilon (Orvella) 2.1";

void WriteOptionHelp(std::ostream& out);
