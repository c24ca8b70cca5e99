#pragma once

// The names of the agent window's form and of the controls that an operator works: what a
// program that drives the window as a person does finds them by (UI automation).
namespace window::names {

inline constexpr const char* kForm = "FormMain";
// A control array: element 0 is Absolute, element 1 Incremental.
inline constexpr const char* kPictureButton = "picButton";
inline constexpr const char* kCancel = "cmdCancel";
inline constexpr const char* kHelp = "cmdHelp";

}  // namespace window::names
