#pragma once

// The step of the Win32 message loop that handles one message (internal to platform/): the
// loop's filter first, then TranslateMessage and DispatchMessageW. The forms toolkit sets the
// filter for the keys of its dialogs (IsDialogMessageW, Enter, Esc, F1) and for the input of
// disabled forms; its scripted input hands the messages of a person's input to the same step.
#include <windows.h>

namespace platform {

// Returns true when it has handled (or dropped) the message.
using MessageFilter = bool (*)(MSG& message);

void SetMessageFilter(MessageFilter filter);

// Filters, translates and dispatches one message, as the loop does with each one it takes.
void HandleMessage(MSG& message);

}  // namespace platform
