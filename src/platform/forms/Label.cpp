#include "platform/forms/Label.h"

// The parts of Label that are the same for every toolkit back end: the properties keep a value
// and ask the back end to show it (Label::Apply).

namespace platform {

void Label::SetCaption(std::string caption) {
    m_sCaption = std::move(caption);
    Apply();
}

void Label::SetAlignment(Alignment a) {
    m_Alignment = a;
    Apply();
}

void Label::SetWordWrap(bool wrap) {
    m_bWordWrap = wrap;
    Apply();
}

}  // namespace platform
