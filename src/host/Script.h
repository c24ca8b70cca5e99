#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "host/SimulatedMachine.h"

namespace host {

// One instruction of an operator script.
struct ScriptLine {
    enum class Kind {
        Answer,
        At,
        Start,
        Select,
        Help,
        Cancel,
        Close,
        HostCancel,
        Terminate,
        Fail,
        Wait,
    };
    int number = 0;  // line number in the file, from 1
    Kind kind = Kind::Answer;
    std::string text;      // answer and fail text
    Point3 position;       // at and start
    bool absolute = true;  // select
    bool now = false;      // host-cancel and terminate: done inside the host's CommandPost
    std::string source;    // the line as written, for messages
};

// A script that cannot be read; the message names the line.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a script: one instruction a line, "#" comments and blank lines skipped. Numbers use
// "." as the decimal point whatever the locale.
std::vector<ScriptLine> ParseScript(const std::string& content);

}  // namespace host
