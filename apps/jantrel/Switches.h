#pragma once

#include <string>
#include <string_view>

// The command line of the agent's server, the same on every system.
namespace serverapp {

// What the server is asked to do.
enum class Mode { Serve, Register, Unregister, Help };

// Exit statuses besides 0.
inline constexpr int kFailed = 1;
inline constexpr int kBadUsage = 2;

// The name of a switch given as -Name, --name or /Name, in lower case; "" for an argument
// that is not a switch.
std::string SwitchName(std::string_view arg);

}  // namespace serverapp
