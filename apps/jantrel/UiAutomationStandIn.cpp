// Stands in for ui::UiAutomation while the ui layer does not build it (apps/CMakeLists.txt
// adds this file only then): an object without members, so that the server links and its
// registration can be used. Every call raises error 438.
#include "automation/AutomationError.h"
#include "ui/UiAutomation.h"

namespace ui {

struct UiAutomation::State {};

UiAutomation::UiAutomation() : m_State(std::make_shared<State>()) {}

UiAutomation::~UiAutomation() = default;

automation::Variant UiAutomation::invoke(std::string_view, automation::Kind, automation::Args&) {
    automation::RaiseError(automation::err::MemberNotSupported, "UiAutomation");
}

std::vector<std::string> UiAutomation::MemberNames() const {
    return {};
}

}  // namespace ui
