#include "ui/PostButtonClick.h"

#include "automation/IgnoreErrors.h"
#include "platform/CommandButton.h"
#include "platform/WindowsApi.h"

namespace modUtilities {

namespace {

// The first parameter of a command message: the control's identifier in the low 16 bits and
// the notification code in the high 16 bits.
int32_t CommandWParam(int32_t controlId, uint32_t notification) {
    const uint32_t low = static_cast<uint32_t>(controlId) & 0xFFFFu;
    return static_cast<int32_t>(low | ((notification & 0xFFFFu) << 16));
}

}  // namespace

int32_t PostButtonClick(platform::CommandButton& button) {
    return automation::ValueOrDefault(
        [&button]() -> int32_t {
            const int32_t hwnd = button.hWnd();
            const int32_t controlId = platform::GetDlgCtrlID(hwnd);
            const int32_t parent = platform::GetParent(hwnd);
            // Posted, not sent: the click runs when the loop next dispatches its messages.
            return platform::PostMessageA(parent, platform::WM_COMMAND,
                                          CommandWParam(controlId, platform::BN_CLICKED), hwnd);
        },
        int32_t{-1});
}

}  // namespace modUtilities
