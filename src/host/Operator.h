#pragma once

#include <functional>
#include <string>

#include "host/SimulatedMachine.h"

namespace host {

// The commands that the simulated machine tells apart.
enum class CommandKind { Start, Prompt, Position, Other };  // "IM", "G$ ...", "QP", others

CommandKind Classify(const std::string& command);

// The operator's text inside a "G$ @DPR@,@text@" prompt (the command itself when it has none).
std::string PromptText(const std::string& command);

// How a posted command ends.
struct Outcome {
    enum class Kind {
        Complete,        // the machine completes it
        Answer,          // a prompt, answered with `text`
        Position,        // a position capture, at `position`
        OperatorCancel,  // the operator presses the window's Cancel; never completed
        OperatorClose,   // the operator presses the window's close box; never completed
        HostCancel,      // the host sets the agent's Cancel
        Terminate,       // the host terminates the agent
        Fail,            // CommandPost raises an error with description `text`
        Misfit,          // the script does not fit the session; `text` says why
    };
    Kind kind = Kind::Complete;
    // HostCancel and Terminate: the host acts inside CommandPost, before it returns the
    // identifier, instead of from the loop during the wait.
    bool now = false;
    std::string text;
    Point3 position;
};

// What an operator can do besides answering: set the machine's start, pick a move kind and
// ask for help.
class OperatorActions {
  public:
    virtual ~OperatorActions() = default;
    virtual void SetStart(const Point3& p) = 0;
    virtual void SelectMove(bool absolute) = 0;
    virtual void PressHelp() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

// The person (or script) at the machine.
class Operator {
  public:
    virtual ~Operator() = default;
    // Decides how a command ends and calls `decided` once, now or later from the event loop.
    virtual void Decide(CommandKind kind, const std::string& command,
                        std::function<void(Outcome)> decided) = 0;
};

}  // namespace host
