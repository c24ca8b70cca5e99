#include "platform/system/CommandLine.h"

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

// The streams carry bytes already.
void UseStandardStreamsAsBytes() {}

}  // namespace platform
