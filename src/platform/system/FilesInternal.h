#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/system/FilesForTesting.h"

// The state of the file helpers' test seams (Files.cpp), read by each system's file helpers.
namespace platform {

// The program folder that a test set in place of the executable's; std::nullopt when none.
std::optional<std::string>& ProgramFolderOverride();

// The fault that a test injects into atomic writes; empty when none.
std::function<int(WriteStep)>& WriteFault();

}  // namespace platform
