#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

#include "host/Operator.h"

namespace platform {
class LineInput;
}

namespace host {

// An operator at the terminal: the host shows each prompt and reads the answer, and asks for
// X Y Z at each position capture. The end of input answers "R" (and cancels a capture).
class InteractiveOperator : public Operator {
  public:
    explicit InteractiveOperator(std::ostream& terminal);
    ~InteractiveOperator() override;

    void Decide(CommandKind kind, const std::string& command,
                std::function<void(Outcome)> decided) override;

  private:
    void OnLine(std::string line);
    void OnEnd();

    std::ostream& m_Terminal;
    std::unique_ptr<platform::LineInput> m_Input;
    CommandKind m_Asking = CommandKind::Other;
    std::function<void(Outcome)> m_Decided;
    bool m_bEnded = false;
};

}  // namespace host
