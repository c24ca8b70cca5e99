/*
 * Sorts a command string into a kind and pulls out a prompt's operator text. For example, "G$
 * @DPR@,@Enter part@" yields "Enter part", after the trailing '@' is dropped.
 */
#include "host/Operator.h"

namespace host {

CommandKind Classify(const std::string& command) {
    if (command == "IM") return CommandKind::Start;
    // rfind starting at position 0 can only match at the front, so this tests for the "G$" prefix.
    if (command.rfind("G$", 0) == 0) return CommandKind::Prompt;
    if (command == "QP") return CommandKind::Position;
    return CommandKind::Other;
}

std::string PromptText(const std::string& command) {
    const std::string marker = "@DPR@,@";
    const auto start = command.find(marker);
    if (start == std::string::npos) return command;
    std::string text = command.substr(start + marker.size());
    if (!text.empty() && text.back() == '@') text.pop_back();
    return text;
}

}  // namespace host
