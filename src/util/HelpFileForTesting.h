#pragma once

#include <string>

// A seam for tests only: production code never calls it.
namespace modUtilities {

// Replaces the program help file (tests).
void SetProgramHelpFile(const std::string& sFile);

}  // namespace modUtilities
