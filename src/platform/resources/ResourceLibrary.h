#pragma once

#include <cstdint>
#include <string>

// Resource libraries: Windows PE DLL files whose string tables hold the program's texts.
namespace platform {

using ModuleHandle = uint32_t;

// Loads a library file ("\" separators allowed); 0 when the file is missing or is not a
// well-formed PE image. Loading the same file again gives the same handle and one more use.
ModuleHandle LoadLibraryA(const std::string& fileName);

// Copies string number id (its low 16 bits), in UTF-8, into buffer (at most bufferMax - 1
// bytes and a NUL, never cutting a character); the number of bytes copied, 0 when the string
// is missing or empty. A bufferMax of 0 writes nothing and gives -1. The string is taken in
// the user's language, else its primary language with the neutral sublanguage, else
// language-neutral, else US English, else the first language of its block.
int LoadStringA(ModuleHandle module, uint32_t id, char* buffer, int bufferMax);

// Ends one use of a library; false for a handle that is not loaded.
bool FreeLibrary(ModuleHandle module);

}  // namespace platform
