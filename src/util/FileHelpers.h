#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files and folders. Paths use "\" or "/" as the separator.
namespace modUtilities {

// Whether a file (not a folder, not a hidden file) matches the name or the wildcard pattern;
// never raises, an error counts as a missing file.
bool FileExists(const std::string& sPath);

// Whether the path names an existing folder; "" and any error are false.
bool FolderExists(const std::string& sPath);

// Creates each missing folder before each separator, left to right; the part after the last
// separator is not created. A leading "/" is the root. Raises 76 when a folder cannot be
// made because its path does not exist (an empty first part included) and 75 when access is
// refused.
void CreateFolders(const std::string& sPath);

// The path itself on this platform, which has no short names; raises 53 when it is missing.
std::string GetShortPath(const std::string& sPath);

// The folder when it exists, else the temporary folder without its trailing separators.
std::string FolderOrTemp(const std::string& sFolder);

// The names of the folder's subfolders (hidden ones excepted) in listing order. 0 when there
// are none or on any error, and then the names are left as they were.
int16_t ListSubfolders(const std::string& sFolder, std::vector<std::string>& sNames);

// Deletes the folder with everything in it; true when it no longer exists. Read-only files
// are deleted; a hidden subfolder is never listed, so its parent stays and the result is
// false. A link to a folder is removed as a link: what it points to is never touched.
bool DeleteFolderTree(const std::string& sFolder);

}  // namespace modUtilities
