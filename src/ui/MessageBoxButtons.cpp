/*
 * Maps the button-set bits of message box options to the buttons shown, left to right. Each button
 * pairs the string number of its caption with the code it returns.
 */
#include "ui/MessageBoxButtons.h"

#include "strings/TextId.h"
#include "ui/modMessageBox.h"

namespace modMessageBox {

std::vector<MessageBoxButton> ButtonsOfSet(int16_t options) {
    namespace mb = MessageBoxOptions;
    constexpr MessageBoxButton ok{TextId::ButtonOK, kOK};
    constexpr MessageBoxButton cancel{TextId::ButtonCancel, kCancel};
    constexpr MessageBoxButton abort{TextId::ButtonAbort, kAbort};
    constexpr MessageBoxButton retry{TextId::ButtonRetry, kRetry};
    constexpr MessageBoxButton ignore{TextId::ButtonIgnore, kIgnore};
    constexpr MessageBoxButton yes{TextId::ButtonYes, kYes};
    constexpr MessageBoxButton no{TextId::ButtonNo, kNo};
    // Only the bits under ButtonSetMask choose the set, so other option bits set alongside them do
    // not change the buttons.
    switch (options & mb::ButtonSetMask) {
        case mb::OKOnly:
            return {ok};
        case mb::OKCancel:
            return {ok, cancel};
        case mb::AbortRetryIgnore:
            return {abort, retry, ignore};
        case mb::YesNoCancel:
            return {yes, no, cancel};
        case mb::YesNo:
            return {yes, no};
        case mb::RetryCancel:
            return {retry, cancel};
        // Unknown set values, such as those outside the six named sets, fall back to a single OK
        // button.
        default:
            return {ok};
    }
}

}  // namespace modMessageBox
