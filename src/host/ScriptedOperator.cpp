/*
 * Turns an operator script into outcomes for posted commands, one command at a time. Decide asks
 * Next, which first runs any start, select and help lines waiting at the read position, then
 * consumes one line that answers, positions, ends or fails the command. A wait line is consumed
 * without an outcome, so the callback is not called for that command. The read position m_Next
 * only moves forward, and a line that does not fit the command stays unread.
 */
#include "host/ScriptedOperator.h"

namespace host {

void ScriptedOperator::Decide(CommandKind kind, const std::string& command,
                              std::function<void(Outcome)> decided) {
    // With no outcome the command stays outstanding, and decided is dropped without being called.
    if (std::optional<Outcome> outcome = Next(kind, command)) decided(std::move(*outcome));
}

bool ScriptedOperator::IsOutcomeLine(const ScriptLine& line) {
    switch (line.kind) {
        case ScriptLine::Kind::Cancel:
        case ScriptLine::Kind::Close:
        case ScriptLine::Kind::HostCancel:
        case ScriptLine::Kind::Terminate:
        case ScriptLine::Kind::Fail:
            return true;
        default:
            return false;
    }
}

// Only called for lines that IsOutcomeLine accepts, so the default branch covers Fail, the one
// kind whose text is carried along; now is copied for every kind.
Outcome ScriptedOperator::FromOutcomeLine(const ScriptLine& line) {
    Outcome o;
    o.now = line.now;
    switch (line.kind) {
        case ScriptLine::Kind::Cancel:
            o.kind = Outcome::Kind::OperatorCancel;
            break;
        case ScriptLine::Kind::Close:
            o.kind = Outcome::Kind::OperatorClose;
            break;
        case ScriptLine::Kind::HostCancel:
            o.kind = Outcome::Kind::HostCancel;
            break;
        case ScriptLine::Kind::Terminate:
            o.kind = Outcome::Kind::Terminate;
            break;
        default:
            o.kind = Outcome::Kind::Fail;
            o.text = line.text;
            break;
    }
    return o;
}

std::optional<Outcome> ScriptedOperator::Next(CommandKind kind, const std::string& command) {
    // Lines that act as soon as they are read.
    while (m_Next < m_Lines.size()) {
        const ScriptLine& line = m_Lines[m_Next];
        if (line.kind == ScriptLine::Kind::Start) {
            m_Actions.SetStart(line.position);
        } else if (line.kind == ScriptLine::Kind::Select) {
            m_Actions.SelectMove(line.absolute);
        } else if (line.kind == ScriptLine::Kind::Help) {
            m_Actions.PressHelp();
        } else {
            // Any other line stops the loop unread, and is matched against the command below.
            break;
        }
        ++m_Next;
    }

    Outcome o;
    // Past the last line, a prompt gets the answer "R", a position request cannot be met and
    // becomes a misfit, and any other command completes with a default Outcome.
    if (m_Next >= m_Lines.size()) {
        switch (kind) {
            case CommandKind::Prompt:
                o.kind = Outcome::Kind::Answer;
                o.text = "R";
                return o;
            case CommandKind::Position:
                o.kind = Outcome::Kind::Misfit;
                o.text = "the script ends, but \"" + command + "\" needs a line 'at X Y Z'";
                return o;
            default:
                return o;  // completes by itself
        }
    }

    const ScriptLine& line = m_Lines[m_Next];
    // A wait line is consumed and leaves this command waiting; the next command reads on from the
    // following line.
    if (line.kind == ScriptLine::Kind::Wait) {
        ++m_Next;
        return std::nullopt;
    }
    // Outcome lines fit every command kind, so they are checked before the kind-specific lines.
    if (IsOutcomeLine(line)) {
        ++m_Next;
        return FromOutcomeLine(line);
    }
    auto misfit = [&](const char* expected) {
        o.kind = Outcome::Kind::Misfit;
        o.text = "line " + std::to_string(line.number) + ": \"" + command + "\" needs " + expected +
                 ", but the script has '" + line.source + "'";
        return o;
    };
    switch (kind) {
        case CommandKind::Prompt:
            if (line.kind != ScriptLine::Kind::Answer) return misfit("a line 'answer [TEXT]'");
            ++m_Next;
            o.kind = Outcome::Kind::Answer;
            o.text = line.text;
            return o;
        case CommandKind::Position:
            if (line.kind != ScriptLine::Kind::At) return misfit("a line 'at X Y Z'");
            ++m_Next;
            o.kind = Outcome::Kind::Position;
            o.position = line.position;
            return o;
        default:
            // Answer and at lines are left unread here, so only a prompt or position command can
            // consume them.
            return o;  // completes by itself; the line stays for the next command
    }
}

}  // namespace host
