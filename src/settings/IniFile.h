#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whole INI files: their section and key names, copying and emptying.
namespace modUtilities {

// The file's section names into the array (grown to the count, earlier entries kept where
// they are overwritten); the count. 0 leaves the array as it was.
int16_t GetIniSections(const std::string& sFile, std::vector<std::string>& sNames);

// The key names of one section, in the same way.
int16_t GetIniKeys(const std::string& sFile, const std::string& sSection,
                   std::vector<std::string>& sNames);

// Copies every key of every section of the source into the target, overwriting keys that the
// target has and keeping its others. A missing source does nothing; sections without keys,
// comments and blank lines are not copied.
void CopyIniFile(const std::string& sSourceFile, const std::string& sTargetFile);

// Deletes every section of the file; the file stays. A missing file is not created.
void ClearIniFile(const std::string& sFile);

}  // namespace modUtilities
