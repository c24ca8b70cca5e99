/*
 * Turns a script's text into ScriptLine records, one per instruction, or throws ScriptError naming
 * the offending line. Line ends are first made LF, and each line is trimmed. Blank lines and lines
 * starting with '#' are skipped but still counted, so error numbers match the file. A line's first
 * word is its keyword and the trimmed rest is its argument, which each keyword checks in its own
 * way.
 */
#include "host/Script.h"

#include <charconv>
#include <sstream>

#include "host/ShownText.h"
#include "platform/system/Text.h"

namespace host {

using platform::Trim;

namespace {

// Allows one leading '+', which from_chars rejects by itself. The whole word must be used, so
// "+2.5" gives 2.5 while "1,5" or "2mm" fail.
bool ParseNumber(const std::string& word, double& value) {
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

Point3 ParsePoint(const std::string& args, int number, const std::string& keyword) {
    std::istringstream in(args);
    std::string words[4];
    int count = 0;
    while (count < 4 && in >> words[count]) ++count;
    double v[3];
    if (count != 3 || !ParseNumber(words[0], v[0]) || !ParseNumber(words[1], v[1]) ||
        !ParseNumber(words[2], v[2])) {
        throw ScriptError("line " + std::to_string(number) + ": '" + keyword +
                          "' needs three numbers X Y Z with '.' as the decimal point");
    }
    return Point3{v[0], v[1], v[2]};
}

// The script with every line end an LF: an editor may end lines in LF, CR LF or a lone CR (as
// old Mac editors do). Read as LF lines only, a script of lone CRs would be one line, all a
// comment when its first line is one, and the session would run without the script.
std::string WithLfLineEnds(const std::string& content) {
    std::string text;
    text.reserve(content.size());
    // A CR followed by LF is dropped and the LF kept; a lone CR, even as the last character,
    // becomes LF. For example, "a\rb\r\nc" becomes "a\nb\nc".
    for (size_t i = 0; i < content.size(); ++i) {
        if (content[i] != '\r') {
            text += content[i];
        } else if (i + 1 == content.size() || content[i + 1] != '\n') {
            text += '\n';
        }
    }
    return text;
}

}  // namespace

std::vector<ScriptLine> ParseScript(const std::string& content) {
    std::vector<ScriptLine> lines;
    std::istringstream in(WithLfLineEnds(content));
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counts every line, blank or comment included, to give file line numbers.
        ++number;
        const std::string text = Trim(raw);
        if (text.empty() || text[0] == '#') continue;
        // The keyword ends at the first space or tab. With neither, substr takes the whole text
        // and rest stays empty.
        const auto space = text.find_first_of(" \t");
        const std::string keyword = text.substr(0, space);
        const std::string rest =
            space == std::string::npos ? std::string() : Trim(text.substr(space));

        ScriptLine line;
        line.number = number;
        line.source = text;
        auto noArguments = [&](ScriptLine::Kind kind) {
            if (!rest.empty()) {
                throw ScriptError("line " + std::to_string(number) + ": '" + keyword +
                                  "' takes no argument");
            }
            line.kind = kind;
        };
        // "now": the host acts inside its CommandPost call, before it returns the identifier.
        auto optionalNow = [&](ScriptLine::Kind kind) {
            if (!rest.empty() && rest != "now") {
                throw ScriptError("line " + std::to_string(number) + ": '" + keyword +
                                  "' takes no argument or 'now'");
            }
            line.kind = kind;
            line.now = !rest.empty();
        };
        // Any rest is taken as the answer, even an empty one.
        if (keyword == "answer") {
            line.kind = ScriptLine::Kind::Answer;
            line.text = rest;
        } else if (keyword == "at") {
            line.kind = ScriptLine::Kind::At;
            line.position = ParsePoint(rest, number, keyword);
        } else if (keyword == "start") {
            line.kind = ScriptLine::Kind::Start;
            line.position = ParsePoint(rest, number, keyword);
        } else if (keyword == "select") {
            line.kind = ScriptLine::Kind::Select;
            // Only these exact, case-sensitive words are accepted.
            if (rest == "absolute") {
                line.absolute = true;
            } else if (rest == "incremental") {
                line.absolute = false;
            } else {
                throw ScriptError("line " + std::to_string(number) +
                                  ": 'select' takes 'absolute' or 'incremental'");
            }
        } else if (keyword == "cancel") {
            noArguments(ScriptLine::Kind::Cancel);
        } else if (keyword == "close") {
            noArguments(ScriptLine::Kind::Close);
        } else if (keyword == "wait") {
            noArguments(ScriptLine::Kind::Wait);
        } else if (keyword == "help") {
            noArguments(ScriptLine::Kind::Help);
        } else if (keyword == "host-cancel") {
            optionalNow(ScriptLine::Kind::HostCancel);
        } else if (keyword == "terminate") {
            optionalNow(ScriptLine::Kind::Terminate);
        } else if (keyword == "fail") {
            // The rest becomes the error's description and may be empty.
            line.kind = ScriptLine::Kind::Fail;
            line.text = rest;
        } else {
            throw ScriptError("line " + std::to_string(number) + ": unknown instruction '" +
                              ShownText(keyword) + "'");
        }
        // Only lines that passed their keyword's checks reach the list, in file order.
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace host
