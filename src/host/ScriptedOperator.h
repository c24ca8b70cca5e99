#pragma once

#include <optional>
#include <vector>

#include "host/Operator.h"
#include "host/Script.h"

namespace host {

// An operator that follows a script: each posted command takes its outcome from the next
// unread line; "start" and "select" lines act as soon as they are read; "wait" leaves the
// command outstanding for good (the session ends some other way: a signal, the agent's end).
class ScriptedOperator : public Operator {
  public:
    ScriptedOperator(std::vector<ScriptLine> lines, OperatorActions& actions)
        : m_Lines(std::move(lines)), m_Actions(actions) {}

    void Decide(CommandKind kind, const std::string& command,
                std::function<void(Outcome)> decided) override;

  private:
    // The outcome of the next command; none when the operator leaves it waiting ("wait").
    std::optional<Outcome> Next(CommandKind kind, const std::string& command);
    static bool IsOutcomeLine(const ScriptLine& line);
    static Outcome FromOutcomeLine(const ScriptLine& line);

    std::vector<ScriptLine> m_Lines;
    std::size_t m_Next = 0;
    OperatorActions& m_Actions;
};

}  // namespace host
