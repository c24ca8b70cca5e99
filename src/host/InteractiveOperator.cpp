/*
 * Lets a person at the terminal decide prompt and position-capture commands, while every other
 * kind completes at once. Decide prints the question and turns line input on; OnLine turns the
 * typed line into an answer or a point, and OnEnd answers for input that has closed. The pending
 * callback lives in m_Decided, and m_Asking says which question it belongs to. Each path takes the
 * callback out and clears it before calling, so each question is answered once.
 */
#include "host/InteractiveOperator.h"

#include <charconv>
#include <ostream>
#include <sstream>

#include "platform/system/LineInput.h"

namespace host {

namespace {
// Succeeds only on exactly three words, each a whole number; a fourth word is read so that "1 2 3
// 4" fails. from_chars takes no leading '+', so "+1 2 3" fails too. p is left untouched on
// failure.
bool ParsePoint(const std::string& text, Point3& p) {
    std::istringstream in(text);
    std::string w[4];
    int n = 0;
    while (n < 4 && in >> w[n]) ++n;
    if (n != 3) return false;
    double v[3];
    for (int i = 0; i < 3; ++i) {
        const auto [ptr, ec] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), v[i]);
        if (ec != std::errc() || ptr != w[i].data() + w[i].size()) return false;
    }
    p = {v[0], v[1], v[2]};
    return true;
}
}  // namespace

InteractiveOperator::InteractiveOperator(std::ostream& terminal) : m_Terminal(terminal) {
    m_Input = std::make_unique<platform::LineInput>([this](std::string l) { OnLine(std::move(l)); },
                                                    [this] { OnEnd(); });
    // Reading stays off until Decide asks a question.
    m_Input->SetActive(false);
}

InteractiveOperator::~InteractiveOperator() = default;

void InteractiveOperator::Decide(CommandKind kind, const std::string& command,
                                 std::function<void(Outcome)> decided) {
    if (kind != CommandKind::Prompt && kind != CommandKind::Position) {
        decided(Outcome{});
        return;
    }
    m_Asking = kind;
    m_Decided = std::move(decided);
    if (kind == CommandKind::Prompt) {
        m_Terminal << PromptText(command) << "\n> " << std::flush;
    } else {
        m_Terminal << "Position X Y Z: " << std::flush;
    }
    // Once input has ended no line can come, so the question just printed is answered at once, as
    // OnEnd answers it.
    if (m_bEnded) {
        OnEnd();
        return;
    }
    m_Input->SetActive(true);
}

void InteractiveOperator::OnLine(std::string line) {
    // A line that arrives with no question pending is dropped.
    if (!m_Decided) return;
    Outcome o;
    if (m_Asking == CommandKind::Prompt) {
        o.kind = Outcome::Kind::Answer;
        o.text = std::move(line);
    } else if (ParsePoint(line, o.position)) {
        o.kind = Outcome::Kind::Position;
    } else {
        // The question stays pending and input stays on, so the next line is a fresh try.
        m_Terminal << "Three numbers, please, such as 12.5 -0.25 3\nPosition X Y Z: " << std::flush;
        return;
    }
    m_Input->SetActive(false);
    // The callback is moved out and cleared before it runs, so a Decide called from inside it can
    // store its own callback without losing it.
    auto decided = std::move(m_Decided);
    m_Decided = nullptr;
    decided(std::move(o));
}

void InteractiveOperator::OnEnd() {
    m_bEnded = true;
    if (!m_Decided) return;
    Outcome o;
    if (m_Asking == CommandKind::Prompt) {
        o.kind = Outcome::Kind::Answer;
        // A closed input answers a prompt with "R"; a position capture is cancelled as if the
        // operator pressed Cancel.
        o.text = "R";
    } else {
        o.kind = Outcome::Kind::OperatorCancel;
    }
    m_Terminal << '\n' << std::flush;
    auto decided = std::move(m_Decided);
    m_Decided = nullptr;
    decided(std::move(o));
}

}  // namespace host
