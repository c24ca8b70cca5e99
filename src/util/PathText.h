#pragma once

#include <string>

// Path algebra on text. "\" is the separator; "/" is accepted wherever a separator is looked
// for, so that native paths such as /opt/pelmara/Bin work too.
namespace modUtilities {

// The folder and the name joined with one separator. Spaces around both are dropped; a name
// with a drive ("D:\x") is returned alone; leading ".\" is dropped and each leading "..\"
// climbs one folder: ("C:\A\B", "..\..\x.chm") -> "C:\x.chm".
std::string CombinePath(const std::string& sFolder, const std::string& sName);

// The parent folder with its trailing separator, the drive root for a drive, or "" when the
// path names no folder: "C:\A\B" -> "C:\A\", "C:\A" -> "C:\", "Dir" -> "".
std::string ParentFolder(const std::string& sPath);

// Ends the folder (trailing spaces dropped) with "\" unless it already ends with a separator;
// "" becomes "\".
void AddBackslash(std::string& sFolder);

// The text before the last separator: "C:\A\f.txt" -> "C:\A", "f.txt" -> "".
std::string FolderOfPath(const std::string& sPath);

// The text up to its first NUL.
std::string TrimAtNull(const std::string& sText);

}  // namespace modUtilities
