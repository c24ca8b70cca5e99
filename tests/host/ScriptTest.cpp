/*
 * Checks the host's operator script. ParseScript turns text into ScriptLine records that carry a
 * kind, a line number, a position, text and flags, and it rejects a line it cannot read with a
 * ScriptError that names the line. ScriptedOperator then takes those lines in order and gives one
 * Outcome to a callback for each command the host classifies. Along the way it applies start,
 * select and help through an OperatorActions object. The Decide helper turns that callback into a
 * return value, so each test can trace a script command by command.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>

#include "host/Operator.h"
#include "host/Script.h"
#include "host/ScriptedOperator.h"

using host::ScriptLine;

TEST(Script, ReadsEveryInstructionAndSkipsCommentsAndBlankLines) {
    // Fifteen input lines go in and the comment and blank line are dropped, leaving thirteen
    // records. Numbering still counts every input line, so 'start', on the third line, carries
    // number 3.
    const auto lines = host::ParseScript(
        "# comment\n\nstart 1 -2.5 3e1\nselect incremental\nanswer\nanswer  hello world \n"
        "at 0.5 0 -1\ncancel\nhost-cancel\nterminate\nfail Probe crashed\n"
        "host-cancel now\nterminate   now\nclose\nhelp\n");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0].kind, ScriptLine::Kind::Start);
    EXPECT_EQ(lines[0].number, 3);
    // '-2.5' and '3e1' show that signs, fractions and exponents are read: 3e1 gives 30.
    EXPECT_DOUBLE_EQ(lines[0].position.y, -2.5);
    EXPECT_DOUBLE_EQ(lines[0].position.z, 30);
    EXPECT_FALSE(lines[1].absolute);
    // A bare 'answer' gives empty text. The next record shows that spaces around the text are
    // trimmed while the inner space stays.
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].text, "hello world");
    EXPECT_DOUBLE_EQ(lines[4].position.x, 0.5);
    EXPECT_EQ(lines[5].kind, ScriptLine::Kind::Cancel);
    EXPECT_EQ(lines[6].kind, ScriptLine::Kind::HostCancel);
    EXPECT_EQ(lines[7].kind, ScriptLine::Kind::Terminate);
    EXPECT_EQ(lines[8].text, "Probe crashed");
    // Without 'now' the flag stays false; 'host-cancel now' and 'terminate   now', even with
    // several spaces, set it.
    EXPECT_FALSE(lines[6].now);
    EXPECT_FALSE(lines[7].now);
    EXPECT_EQ(lines[9].kind, ScriptLine::Kind::HostCancel);
    EXPECT_TRUE(lines[9].now);
    EXPECT_EQ(lines[10].kind, ScriptLine::Kind::Terminate);
    EXPECT_TRUE(lines[10].now);
    EXPECT_EQ(lines[11].kind, ScriptLine::Kind::Close);
    EXPECT_EQ(lines[12].kind, ScriptLine::Kind::Help);
}

// Every case holds the same five logical lines, so the numbers 2, 3 and 5 prove three things: CR
// LF counts as one line end, a lone CR counts as one, and comment and blank lines are still
// counted.
TEST(Script, TakesLfCrLfAndLoneCrAsLineEnds) {
    const struct {
        const char* script;
        const char* what;
    } cases[] = {
        {"# moves\nstart 1 2 3\nat 4 5 6\n\nanswer R\n", "LF"},
        {"# moves\r\nstart 1 2 3\r\nat 4 5 6\r\n\r\nanswer R\r\n", "CR LF"},
        {"# moves\rstart 1 2 3\rat 4 5 6\r\ranswer R\r", "lone CR"},
        {"# moves\rstart 1 2 3\r\nat 4 5 6\n\r\nanswer R", "mixed, no end at the end"},
    };
    for (const auto& c : cases) {
        const auto lines = host::ParseScript(c.script);
        ASSERT_EQ(lines.size(), 3u) << c.what;
        EXPECT_EQ(lines[0].kind, ScriptLine::Kind::Start) << c.what;
        EXPECT_EQ(lines[0].number, 2) << c.what;
        EXPECT_DOUBLE_EQ(lines[1].position.z, 6) << c.what;
        EXPECT_EQ(lines[1].number, 3) << c.what;
        EXPECT_EQ(lines[2].text, "R") << c.what;
        EXPECT_EQ(lines[2].number, 5) << c.what;
    }
    try {
        host::ParseScript("answer\rjump\r");
        ADD_FAILURE() << "accepted an unknown instruction after a lone CR";
    } catch (const host::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("line 2: unknown instruction 'jump'"),
                  std::string::npos)
            << e.what();
    }
}

TEST(Script, RejectsLinesItCannotReadNamingTheLine) {
    using namespace std::string_view_literals;
    // string_view with sv literals keeps embedded NUL bytes that a const char* would cut short;
    // the loop builds each std::string from the whole view.
    const struct {
        std::string_view script;
        const char* message;
    } cases[] = {
        {"answer\njump 1 2 3\n", "line 2: unknown instruction 'jump'"},
        {"at 1,5 2 3\n", "line 1: 'at' needs three numbers"},
        {"start 1 2\n", "line 1: 'start' needs three numbers"},
        {"at 1 2 3 4\n", "line 1: 'at' needs three numbers"},
        {"select sideways\n", "line 1: 'select' takes 'absolute' or 'incremental'"},
        {"cancel now\n", "line 1: 'cancel' takes no argument"},
        {"close window\n", "line 1: 'close' takes no argument"},
        {"help me\n", "line 1: 'help' takes no argument"},
        {"terminate later\n", "line 1: 'terminate' takes no argument or 'now'"},
        {"answer\nhost-cancel now please\n", "line 2: 'host-cancel' takes no argument or 'now'"},
        // Control characters are shown escaped: the message stays whole.
        {"answer\nanswer\0\n"sv, "line 2: unknown instruction 'answer\\0'"},
        {"\x01jump\x7f 1 2 3\n"sv, "line 1: unknown instruction '\\x01jump\\x7f'"},
        {"jump\x1b[31m\n"sv, "line 1: unknown instruction 'jump\\x1b[31m'"},
    };
    for (const auto& c : cases) {
        try {
            host::ParseScript(std::string(c.script));
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const host::ScriptError& e) {
            // Each expected message only has to appear somewhere in what(), so text around it is
            // allowed.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

namespace {
// Records each action the operator takes as a short word, in order, so a test can compare the
// whole sequence; messages are ignored.
struct RecordingActions : host::OperatorActions {
    std::vector<std::string> done;
    void SetStart(const host::Point3& p) override {
        // The C library's number formats follow the locale; the test's own text must not.
        char text[32];
        // std::to_chars with no format writes the shortest text that reads back to the same
        // double, so 5 becomes '5' whatever the locale.
        const auto end = std::to_chars(text, text + sizeof text, p.x).ptr;
        done.push_back("start " + std::string(text, end));
    }
    void SelectMove(bool absolute) override {
        done.push_back(absolute ? "absolute" : "incremental");
    }
    void PressHelp() override { done.push_back("help"); }
    void ShowMessage(const std::string&) override {}
};

// Runs one decision into a local. If the operator never calls back, as after 'wait', the Outcome
// is returned as it was default-constructed.
host::Outcome Decide(host::ScriptedOperator& op, const std::string& command) {
    host::Outcome result;
    op.Decide(host::Classify(command), command, [&](host::Outcome o) { result = o; });
    return result;
}
}  // namespace

TEST(ScriptedOperator, TakesEachOutcomeFromTheNextUnreadLine) {
    RecordingActions actions;
    host::ScriptedOperator op(host::ParseScript("start 5 0 0\nselect incremental\nanswer A\n"
                                                "at 1 2 3\nfail broken\nanswer\n"),
                              actions);
    using K = host::Outcome::Kind;
    // At the first command the leading 'start' and 'select' lines are applied as actions, in
    // order, and the command completes.
    EXPECT_EQ(Decide(op, "IM").kind, K::Complete);
    EXPECT_EQ(actions.done, (std::vector<std::string>{"start 5", "incremental"}));
    const auto answer = Decide(op, "G$ @DPR@,@Next?@");
    EXPECT_EQ(answer.kind, K::Answer);
    EXPECT_EQ(answer.text, "A");
    EXPECT_EQ(Decide(op, "QP").kind, K::Position);
    const auto fail = Decide(op, "SF _PNT1");
    EXPECT_EQ(fail.kind, K::Fail);
    EXPECT_EQ(fail.text, "broken");
    // The 'fail' line went to the first SF. The following 'answer' line does not fit SF, so SF
    // completes and that line is left for the next prompt, whose answer text is empty.
    EXPECT_EQ(Decide(op, "SF _PNT2").kind, K::Complete) << "'answer' is no outcome for SF";
    EXPECT_EQ(Decide(op, "G$ @DPR@,@Next?@").text, "");
    const auto last = Decide(op, "G$ @DPR@,@Next?@");
    EXPECT_EQ(last.kind, K::Answer);
    // With every line read, a prompt still gets answer R, but a position query gets Misfit.
    EXPECT_EQ(last.text, "R") << "a prompt with no lines left is answered R";
    EXPECT_EQ(Decide(op, "QP").kind, K::Misfit);
}

TEST(ScriptedOperator, HelpActsAtTheNextCommandAndCloseEndsIt) {
    RecordingActions actions;
    // Each 'help' is pressed when the next command arrives, and that command's outcome still comes
    // from a later line. 'close' then ends the run with OperatorClose, after the second help
    // press.
    host::ScriptedOperator op(host::ParseScript("help\nanswer A\nhelp\nclose\n"), actions);
    using K = host::Outcome::Kind;
    EXPECT_EQ(Decide(op, "IM").kind, K::Complete);
    EXPECT_EQ(actions.done, (std::vector<std::string>{"help"}));
    const auto answer = Decide(op, "G$ @DPR@,@Next?@");
    EXPECT_EQ(answer.kind, K::Answer);
    EXPECT_EQ(answer.text, "A");
    EXPECT_EQ(Decide(op, "QP").kind, K::OperatorClose);
    EXPECT_EQ(actions.done, (std::vector<std::string>{"help", "help"}));
}

// The 'now' flag passes from each line to its Outcome unchanged, alternating true and false here
// for both kinds.
TEST(ScriptedOperator, NowMarksTheHostsCallsInsideCommandPost) {
    RecordingActions actions;
    host::ScriptedOperator op(
        host::ParseScript("host-cancel now\nhost-cancel\nterminate now\nterminate\n"), actions);
    using K = host::Outcome::Kind;
    const struct {
        K kind;
        bool now;
    } expected[] = {
        {K::HostCancel, true}, {K::HostCancel, false}, {K::Terminate, true}, {K::Terminate, false}};
    for (const auto& e : expected) {
        const auto o = Decide(op, "QP");
        EXPECT_EQ(o.kind, e.kind);
        EXPECT_EQ(o.now, e.now);
    }
}

TEST(ScriptedOperator, ALineOfTheWrongKindDoesNotFit) {
    RecordingActions actions;
    host::ScriptedOperator op(host::ParseScript("at 1 2 3\n"), actions);
    const auto o = Decide(op, "G$ @DPR@,@Next?@");
    EXPECT_EQ(o.kind, host::Outcome::Kind::Misfit);
    EXPECT_NE(o.text.find("line 1"), std::string::npos) << o.text;
}

// PromptText yields 'Move on' from the part after '@DPR@,'. Classify tells prompts (G$) and
// position queries (QP) from any other command, such as SF.
TEST(Operator, PromptTextIsBetweenTheMarkers) {
    EXPECT_EQ(host::PromptText("G$ @DPR@,@Move on@"), "Move on");
    EXPECT_EQ(host::Classify("G$ @DPR@,@x@"), host::CommandKind::Prompt);
    EXPECT_EQ(host::Classify("QP"), host::CommandKind::Position);
    EXPECT_EQ(host::Classify("SF _PNT1"), host::CommandKind::Other);
}

TEST(ScriptedOperator, WaitLeavesTheNextCommandOutstandingAndTheRestForLater) {
    RecordingActions actions;
    host::ScriptedOperator op(host::ParseScript("answer\nwait\nanswer A\n"), actions);
    EXPECT_EQ(Decide(op, "G$ @DPR@,@Next?@").kind, host::Outcome::Kind::Answer);
    bool decided = false;
    // The 'wait' line leaves this QP undecided: the callback is never called, and the line after
    // 'wait' still answers the next prompt.
    op.Decide(host::CommandKind::Position, "QP", [&](host::Outcome) { decided = true; });
    EXPECT_FALSE(decided) << "'wait' decided the command";
    EXPECT_EQ(Decide(op, "G$ @DPR@,@Next?@").text, "A");
    // Unlike 'terminate' and 'host-cancel', 'wait' accepts no argument, not even 'now'.
    try {
        host::ParseScript("wait now\n");
        ADD_FAILURE() << "accepted 'wait now'";
    } catch (const host::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("line 1: 'wait' takes no argument"), std::string::npos)
            << e.what();
    }
}
