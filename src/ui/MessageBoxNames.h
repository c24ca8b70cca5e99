#pragma once

// The names of the message box's form and of its text label: what a program that drives the
// box as a person does finds them by (UI automation).
namespace ui::message_box_names {

inline constexpr const char* kForm = "frmMessageBox";
inline constexpr const char* kMessage = "lblMsg";

}  // namespace ui::message_box_names
