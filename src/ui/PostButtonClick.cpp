#include "ui/PostButtonClick.h"

#include "automation/IgnoreErrors.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/WindowsApi.h"

namespace modUtilities {

namespace {

// What the call gives when the click cannot be delivered.
constexpr int32_t kNotDeliverable = -1;
// A command message carries the control's identifier in 16 bits: 1 to 65,535 (0 is none).
constexpr int32_t kLargestCommandId = 0xFFFF;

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
            // A button without a window (or whose window is gone) has no identifier and no
            // parent; an identifier that does not fit the message would click another control
            // or none. Either way the click would be lost: say so rather than post it.
            if (hwnd == 0 || parent == 0 || controlId <= 0 || controlId > kLargestCommandId) {
                return kNotDeliverable;
            }
            // Posted, not sent: the click runs when the loop next dispatches its messages.
            return platform::PostMessageA(parent, platform::kWmCommand,
                                          CommandWParam(controlId, platform::kBnClicked), hwnd);
        },
        kNotDeliverable);
}

}  // namespace modUtilities
