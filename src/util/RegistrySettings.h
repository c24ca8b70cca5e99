#pragma once

#include <string>
#include <vector>

// Readers of the maker's settings in the registry.
namespace modUtilities {

// The lines "Line1" to "Line<n>" of the key "Copyright", n being its "NumLines"; a missing
// line is an empty text. Never raises: a missing key or a "NumLines" that is no number gives
// no lines.
std::vector<std::string> GetNoticeLines();

// The most specific non-empty "RepositoryRoot": the last user's over the product's over the
// common one. An empty application is read from "StartupApp" under "Common". Raises 5001
// when a key that must exist ("Common", and the product's keys) cannot be opened.
std::string GetRepositoryRoot(const std::string& sApplication);

}  // namespace modUtilities
