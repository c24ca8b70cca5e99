/*
 * Exposes the process's forms and controls to automation clients through a member table looked up
 * by name. Each member resolves its hWnd arguments to live forms or controls, raising error 5 when
 * none matches, and then reads them into two-dimensional variant arrays, drives input, draws a
 * form as base64 PNG, or registers an observer. Watching spans three layers. Each object's State
 * owns a shared Watcher, and a process-wide list holds weak references to those watchers. A single
 * toolkit first-shown callback, installed while that list is non-empty, posts one notification per
 * live watcher to the event loop, where each is checked again before the observer is called.
 */
#include "ui/UiAutomation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/IgnoreErrors.h"
#include "automation/VariantArray.h"
#include "platform/forms/Base64.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormImage.h"
#include "platform/forms/Input.h"
#include "platform/forms/WindowInfo.h"
#include "platform/system/Events.h"

namespace ui {

using automation::Args;
using automation::Variant;
using automation::VariantArray;

namespace {

// Source name given with every error this file raises, both invalid-call errors and picture
// failures.
constexpr const char* kSource = "UiAutomation";
// Name of the method called late-bound on each watcher's observer.
constexpr const char* kWindowShown = "WindowShown";

// The key names that PressKey takes.
constexpr std::array<std::pair<std::string_view, platform::Key>, 5> kKeys = {{
    {"Enter", platform::Key::Enter},
    {"Escape", platform::Key::Escape},
    {"Tab", platform::Key::Tab},
    {"Space", platform::Key::Space},
    {"F1", platform::Key::F1},
}};

// Marked noreturn so that KeyArg and the handle lookups can end in it without returning a value.
[[noreturn]] void RaiseInvalidCall() {
    automation::RaiseError(automation::err::InvalidProcedureCall, kSource);
}

// Every handle argument goes through CLng, so any value that converts to a long is taken as a
// window handle.
int32_t HandleArg(Args& args, std::size_t index) {
    return automation::CLng(automation::RequiredArg(args, index));
}

// Handles are looked up on each call, so the handle of a form unloaded since Windows was read
// raises error 5 instead of reaching a dead form.
platform::Form& FormArg(Args& args, std::size_t index) {
    platform::Form* form = platform::FormByHandle(HandleArg(args, index));
    if (form == nullptr) RaiseInvalidCall();
    return *form;
}

platform::Control& ControlArg(Args& args, std::size_t index) {
    platform::Control* control = platform::ControlByHandle(HandleArg(args, index));
    if (control == nullptr) RaiseInvalidCall();
    return *control;
}

// Compares the name with each entry of kKeys through NamesEqual; a name outside the five raises
// error 5.
platform::Key KeyArg(Args& args, std::size_t index) {
    const std::string name = automation::CStr(automation::RequiredArg(args, index));
    for (const auto& [keyName, key] : kKeys)
        if (automation::NamesEqual(name, keyName)) return key;
    RaiseInvalidCall();
}

// Writes the four place fields into consecutive columns starting at leftColumn, which relies on
// Left, Top, Width and Height being adjacent in both column sets: window_column::Left 4 fills
// columns 4 to 7.
void PutPlace(VariantArray& rows, int32_t row, int32_t leftColumn,
              const platform::PixelPlace& place) {
    rows.At(row, leftColumn) = place.left;
    rows.At(row, leftColumn + 1) = place.top;
    rows.At(row, leftColumn + 2) = place.width;
    rows.At(row, leftColumn + 3) = place.height;
}

Variant WindowRows() {
    const std::vector<platform::Form*> forms = platform::Form::OpenForms();
    // Zero forms give row bounds 0 to -1, the empty array the header promises; three forms give
    // rows 0 to 2 by columns 0 to 7.
    VariantArray rows({0, static_cast<int32_t>(forms.size()) - 1}, {0, window_column::Count - 1});
    int32_t row = 0;
    for (const platform::Form* form : forms) {
        rows.At(row, window_column::Handle) = form->hWnd();
        rows.At(row, window_column::Name) = form->Name();
        rows.At(row, window_column::Caption) = form->Caption();
        rows.At(row, window_column::Visible) = form->Visible();
        PutPlace(rows, row, window_column::Left, platform::FrameOnScreen(*form));
        ++row;
    }
    return Variant(std::move(rows));
}

Variant ControlRows(const platform::Form& form) {
    const std::vector<platform::Control*>& controls = form.Controls();
    VariantArray rows({0, static_cast<int32_t>(controls.size()) - 1},
                      {0, control_column::Count - 1});
    int32_t row = 0;
    for (const platform::Control* c : controls) {
        rows.At(row, control_column::Handle) = c->hWnd();
        rows.At(row, control_column::Name) = c->Name();
        rows.At(row, control_column::Index) = static_cast<int32_t>(c->Index());
        rows.At(row, control_column::Kind) = platform::KindName(c->Kind());
        rows.At(row, control_column::Caption) = platform::ShownText(*c);
        rows.At(row, control_column::Enabled) = c->Enabled();
        rows.At(row, control_column::Visible) = c->Visible();
        // Controls report places inside the form's client area, whereas WindowRows uses the outer
        // frame on the screen.
        PutPlace(rows, row, control_column::Left, platform::PlaceInForm(*c));
        ++row;
    }
    return Variant(std::move(rows));
}

// The drawing problem's text travels as the error's description, so a client learns why Grab
// failed under the code kPictureFailed.
std::string Picture(const platform::Form& form) {
    std::string problem;
    const std::optional<std::string> png = platform::FormImagePng(form, &problem);
    if (!png) throw automation::AutomationError(kPictureFailed, kSource, problem);
    return platform::EncodeBase64(*png);
}

// One Watch of one UiAutomation object: the observer it was given.
struct Watcher {
    // Held strongly here and compared by identity in NotifyShown, which tells a replaced observer
    // from the current one.
    automation::ObjectRef observer;
};

// The watchers of this process. The toolkit has one first-shown observer, which hands each
// shown form to all of them; it is set while any watcher lives.
std::vector<std::weak_ptr<Watcher>>& Watchers() {
    // Never destroyed: an object that a static of another file holds may stop watching while
    // the program exits.
    static auto* watchers = new std::vector<std::weak_ptr<Watcher>>;
    return *watchers;
}

// Receives copies taken when the form was first shown, so name and caption are those at show time
// even if the form changed before the loop came round.
void NotifyShown(const std::weak_ptr<Watcher>& watcher, const automation::ObjectRef& observer,
                 int32_t hwnd, const std::string& name, const std::string& caption) {
    const auto live = watcher.lock();
    // Stopped or given another observer since; or the form was unloaded meanwhile.
    if (!live || live->observer != observer || platform::FormByHandle(hwnd) == nullptr) return;
    Args args{hwnd, name, caption};
    // The observer only hears of the form: what it raises (an observer whose process has
    // ended) is no concern of the form's.
    automation::IgnoreAutomationErrors(
        [&] { automation::CallMethod(observer, kWindowShown, args); });
}

// Installed as the toolkit's single first-shown callback; it snapshots the form and posts one call
// per watcher, so nothing reaches an observer while Show is still on the stack.
void OnFirstShown(platform::Form& form) {
    const int32_t hwnd = form.hWnd();
    // Expired entries are only skipped here; RemoveWatcher is what erases them.
    for (const auto& weak : Watchers()) {
        const auto watcher = weak.lock();
        if (!watcher || !watcher->observer) continue;
        // From the loop: a modal form waits for its answer by then.
        platform::PostToLoop(
            [weak, observer = watcher->observer, hwnd, name = form.Name(),
             caption = form.Caption()] { NotifyShown(weak, observer, hwnd, name, caption); });
    }
}

void AddWatcher(const std::shared_ptr<Watcher>& watcher) {
    auto& watchers = Watchers();
    // The callback is installed only when the list goes from empty to one entry; later watchers
    // share it.
    if (watchers.empty()) platform::Form::SetFirstShownObserver(OnFirstShown);
    watchers.push_back(watcher);
}

void RemoveWatcher(const Watcher* watcher) {
    auto& watchers = Watchers();
    // Besides the given watcher, entries whose owner is already gone are dropped, so dead weak
    // pointers do not pile up.
    std::erase_if(watchers, [watcher](const std::weak_ptr<Watcher>& weak) {
        const auto live = weak.lock();
        return !live || live.get() == watcher;
    });
    // With no watcher left the toolkit callback is removed, so forms shown later no longer call
    // OnFirstShown.
    if (watchers.empty()) platform::Form::SetFirstShownObserver(nullptr);
}

}  // namespace

// Per-object state; its watcher is the strong reference behind this object's weak entry in
// Watchers.
struct UiAutomation::State {
    std::shared_ptr<Watcher> watcher;

    // Destroying the object ends its watch, removing its entry and, if it was the last, the
    // toolkit callback.
    ~State() { Stop(); }

    // Stop comes first, so each object registers at most one watcher, and an empty observer only
    // ends the current watch.
    void Watch(automation::ObjectRef observer) {
        Stop();
        if (!observer) return;
        watcher = std::make_shared<Watcher>(Watcher{std::move(observer)});
        AddWatcher(watcher);
    }

    void Stop() {
        if (!watcher) return;
        // The moved-out pointer keeps the Watcher alive through RemoveWatcher, so its entry still
        // locks and is matched by address.
        const auto stopped = std::move(watcher);
        watcher.reset();
        RemoveWatcher(stopped.get());
    }

    static const automation::MemberTable<State>& Members();
};

const automation::MemberTable<UiAutomation::State>& UiAutomation::State::Members() {
    using Table = automation::MemberTable<State>;
    // Built once on first use and shared by all UiAutomation objects; only the Watch entry touches
    // the State it is given.
    static const Table members = {
        {"Windows", automation::NoArgs<State>([](State&) { return WindowRows(); })},
        {"Controls",
         {[](State&, Args& a) {
              automation::CheckArgCount(a, 1);
              return ControlRows(FormArg(a, 0));
          },
          nullptr}},
        {"Click",
         {[](State&, Args& a) {
              automation::CheckArgCount(a, 1);
              platform::MouseClick(ControlArg(a, 0));
              return Variant();
          },
          nullptr}},
        {"PressKey",
         {[](State&, Args& a) {
              automation::CheckArgCount(a, 2);
              // The form is resolved before the key name, so a bad handle is reported even when
              // the key name is bad too.
              platform::Form& form = FormArg(a, 0);
              platform::PressKey(form, KeyArg(a, 1));
              return Variant();
          },
          nullptr}},
        {"PressCloseBox",
         {[](State&, Args& a) {
              automation::CheckArgCount(a, 1);
              platform::PressCloseBox(FormArg(a, 0));
              return Variant();
          },
          nullptr}},
        {"Grab",
         {[](State&, Args& a) {
              automation::CheckArgCount(a, 1);
              return Variant(Picture(FormArg(a, 0)));
          },
          nullptr}},
        {"Watch",
         {[](State& s, Args& a) {
              automation::CheckArgCount(a, 1);
              // CObj turns the argument into an object reference, which is later called back with
              // WindowShown.
              s.Watch(automation::CObj(automation::RequiredArg(a, 0)));
              return Variant();
          },
          nullptr}},
    };
    return members;
}

// The State is created with the object and reached only through m_State.
UiAutomation::UiAutomation() : m_State(std::make_shared<State>()) {}

UiAutomation::~UiAutomation() = default;

// Looking up the member by name and call kind is left to the table, which passes this object's
// State to the entry it finds.
Variant UiAutomation::invoke(std::string_view member, automation::Kind kind, Args& args) {
    return State::Members().Dispatch(*m_State, member, kind, args);
}

std::vector<std::string> UiAutomation::MemberNames() const {
    return State::Members().Names();
}

}  // namespace ui
