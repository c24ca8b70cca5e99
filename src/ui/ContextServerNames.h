#pragma once

// The host product's context server, which tells whether a context of the product family
// exists, and the names of the contexts that the screen scaling asks it for.
namespace ui {

inline constexpr const char* kContextServerProgID = "Kestrovane.Application";
inline constexpr const char* kOnlineContextName = "Pelmara\\Online";
inline constexpr const char* kOfflineContextName = "Pelmara\\Offline";

}  // namespace ui
