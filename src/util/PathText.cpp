/*
 * Joins, splits and trims path text, taking "\" and "/" alike as separators. CombinePath resolves
 * leading dot segments by walking up with ParentFolder, then joins with AddBackslash.
 */
#include "util/PathText.h"

#include "platform/system/Text.h"

namespace modUtilities {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool StartsWithDotAndSeparator(const std::string& text, std::size_t dots) {
    // The text needs more than `dots` characters, so that index `dots` exists.
    if (text.size() <= dots) return false;
    for (std::size_t i = 0; i < dots; ++i) {
        if (text[i] != '.') return false;
    }
    return IsSeparator(text[dots]);
}

// Whether the second character (not byte) of the UTF-8 text is a colon.
bool SecondCharacterIsColon(const std::string& text) {
    if (text.empty()) return false;
    std::size_t i = 1;
    while (i < text.size() && platform::IsUtf8ContinuationByte(text[i])) ++i;
    return i < text.size() && text[i] == ':';
}

}  // namespace

std::string CombinePath(const std::string& sFolder, const std::string& sName) {
    std::string folder = platform::TrimSpaces(sFolder);
    std::string name = platform::TrimSpaces(sName);
    if (SecondCharacterIsColon(name)) return name;
    // A "." not followed by a separator is dropped by itself, so "..x" becomes "x".
    while (!name.empty() && name.front() == '.') {
        if (StartsWithDotAndSeparator(name, 1)) {
            name.erase(0, 2);
        } else if (StartsWithDotAndSeparator(name, 2)) {
            folder = ParentFolder(folder);
            name.erase(0, 3);
        } else {
            name.erase(0, 1);
        }
    }
    AddBackslash(folder);
    return folder + name;
}

std::string ParentFolder(const std::string& sPath) {
    bool foundName = false;
    // The scan runs backward, passing trailing separators until a name character is found. The
    // next separator after that ends the parent. For "C:\A\B", 'B' sets foundName, and the '\'
    // before it returns "C:\A\".
    for (std::size_t i = sPath.size(); i-- > 0;) {
        const char c = sPath[i];
        // A colon ends the scan at once, with the drive root.
        if (c == ':') return sPath.substr(0, i + 1) + "\\";
        if (!foundName) {
            if (!IsSeparator(c)) foundName = true;
        } else if (IsSeparator(c)) {
            return sPath.substr(0, i + 1);
        }
    }
    return {};
}

void AddBackslash(std::string& sFolder) {
    std::string trimmed = sFolder;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (trimmed.empty() || !IsSeparator(trimmed.back())) sFolder = trimmed + "\\";
}

std::string FolderOfPath(const std::string& sPath) {
    const auto last = sPath.find_last_of("\\/");
    return last == std::string::npos ? std::string() : sPath.substr(0, last);
}

std::string TrimAtNull(const std::string& sText) {
    // With no NUL, find returns npos, and substr(0, npos) keeps the whole text.
    return sText.substr(0, sText.find('\0'));
}

}  // namespace modUtilities
