#pragma once

#include <string>

// The installation folder that the maker's set-up records in the registry.
namespace modUtilities {

// "InstallDirectory" of the key Pelmara\Settings without leading and trailing spaces, read
// afresh on every call; "" when the value is missing. Raises 5001 when the key cannot be
// opened.
std::string GetInstallDirectory();

// The installation folder followed by "\Bin", joined as they stand.
std::string GetBinDirectory();

}  // namespace modUtilities
