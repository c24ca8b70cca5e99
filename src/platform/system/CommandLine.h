#pragma once

#include <string>
#include <vector>

// The command line and the standard streams of a program that runs in a terminal.
namespace platform {

// The program's arguments, its own name first, as UTF-8 texts: on Windows from the system's
// UTF-16 command line (main's `argv` holds them in the ANSI code page, which loses characters);
// elsewhere `argv` as it is (bytes, as the system has them).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and standard error carry the program's bytes as they are. On Windows they
// leave the C runtime's text mode for binary mode, so that a line ends in LF as on Linux
// (not CR LF), and a console among them shows UTF-8 (the console's output code page is UTF-8
// until the program ends). Elsewhere nothing changes.
void UseStandardStreamsAsBytes();

}  // namespace platform
