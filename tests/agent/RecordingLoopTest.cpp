// The recording loop: its exits, its move texts and the point counter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "LoopUntil.h"
#include "SeparatorScope.h"
#include "agent/AgentFixture.h"
#include "platform/system/Events.h"
#include "platform/system/Files.h"
#include "platform/system/FilesForTesting.h"
#include "platform/system/Locale.h"
#include "platform/system/LocaleForTesting.h"
#include "settings/IniValue.h"
#include "window/FormMain.h"

using Action = AgentFixture::Action;

class RecordingLoopTest : public AgentFixture {
  protected:
    // Clicks must come after InitializeAgent, since that is what creates the window, and before
    // the first confirmed position, because later clicks change nothing (see
    // SelectionIsFrozenAfterTheFirstConfirmedPosition).
    void SelectIncremental() {
        // The operator clicks Incremental while "IM" is outstanding.
        ASSERT_NE(agentObject->Window(), nullptr);
        agentObject->Window()->picButton_Click(1);
    }
    // A seek run in which the operator records one position, then answers R.
    void RecordOneSeekPoint() {
        // An empty answer confirms the one scripted position, so a seek run posts one move and one
        // numbered point before it ends.
        answers = {""};
        positions = {{1, 2, 3}};
        ASSERT_TRUE(InitializeAgent("SEEK"));
        RunToCompletion();
    }
    // Reads the stored counter as text; the tests expect "" when the key or the whole file is
    // absent.
    std::string Counter() {
        return modUtilities::ReadIniValue(informationFile, "LastSeqUsed", "MeasurePoint");
    }
};

// Incremental moves are deltas from the start position, then from the previous point: 12.5-10=2.5,
// 19.75-20=-0.25, 30-30=0, then 0, 10 and -4.5. Each seek move is followed by its point, numbered
// 1 and 2.
TEST_F(RecordingLoopTest, SeekModeIncrementalRecordsMovesAndNumberedPoints) {
    ASSERT_TRUE(InitializeAgent("SEEK"));
    SelectIncremental();
    machine->SetStartPosition({10, 20, 30});
    answers = {"", "next"};
    positions = {{12.5, 19.75, 30}, {12.5, 29.75, 25.5}};
    RunToCompletion();

    // Ending the run by answer rather than by cancel or error completes with false.
    EXPECT_EQ(agentComplete, false);
    const std::vector<std::string> expected = {"SK XI2.5,YI-0.25,ZI0", "SF _PNT1",
                                               "SK XI0,YI10,ZI-4.5", "SF _PNT2"};
    EXPECT_EQ(instructions, expected);
    ASSERT_GE(posts.size(), 2u);
    EXPECT_EQ(posts[0], "IM");
    // The prefix "G$ @DPR@,@" is ten characters long, so searching from index 10 skips its own
    // marks; the first '@' found must be the closing one.
    EXPECT_EQ(posts[1].rfind("G$ @DPR@,@", 0), 0u);
    EXPECT_EQ(posts[1].back(), '@');
    EXPECT_EQ(posts[1].find('@', 10), posts[1].size() - 1) << "the prompt holds no '@'";
    EXPECT_EQ(Counter(), "2");
    // After the run the window stays shown, with both mode buttons disabled.
    EXPECT_TRUE(agentObject->Window()->Visible());
    EXPECT_FALSE(agentObject->Window()->ButtonEnabled(0));
    EXPECT_FALSE(agentObject->Window()->ButtonEnabled(1));
}

// The start position plays no part in absolute moves. Answers other than R or r still confirm.
// Values are written with at most three decimals: 1234.5678 gives 1234.568, and 0.00000004 gives
// 0.
TEST_F(RecordingLoopTest, AbsoluteMovesPostTheRegistersAsTheyAre) {
    ASSERT_TRUE(InitializeAgent("RECORD"));
    machine->SetStartPosition({100, 100, 100});
    answers = {"a", "b"};
    positions = {{12.5, -0.25, 3}, {1234.5678, 0.00000004, 10}};
    RunToCompletion();
    const std::vector<std::string> expected = {"AM X12.5,Y-0.25,Z3", "AM X1234.568,Y0,Z10"};
    EXPECT_EQ(instructions, expected);
    EXPECT_EQ(Counter(), "") << "move mode keeps no point counter";
}

TEST_F(RecordingLoopTest, SelectionIsFrozenAfterTheFirstConfirmedPosition) {
    ASSERT_TRUE(InitializeAgent("RECORD"));
    answers = {"", ""};
    positions = {{1, 2, 3}, {4, 6, 8}};
    // When the second prompt is posted the operator clicks Incremental: too late.
    onPost = [this](const std::string&) {
        // The click arrives only after the first position has been confirmed, so the run stays
        // absolute.
        if (posts.size() == 4) agentObject->Window()->picButton_Click(1);
    };
    RunToCompletion();
    const std::vector<std::string> expected = {"AM X1,Y2,Z3", "AM X4,Y6,Z8"};
    EXPECT_EQ(instructions, expected);
    EXPECT_TRUE(agentObject->Window()->IsAbsolute());
}

// Delta trace: (2,3,4)-(1,1,1) gives 1,2,3. The same point again gives zeros. (0.5,3,5)-(2,3,4)
// gives -1.5,0,1.
TEST_F(RecordingLoopTest, IncrementalMovesStartFromTheStartPositionThenThePreviousPoint) {
    ASSERT_TRUE(InitializeAgent("RECORD"));
    SelectIncremental();
    machine->SetStartPosition({1, 1, 1});
    answers = {"", "", ""};
    positions = {{2, 3, 4}, {2, 3, 4}, {0.5, 3, 5}};
    RunToCompletion();
    const std::vector<std::string> expected = {"AM XI1,YI2,ZI3", "AM XI0,YI0,ZI0",
                                               "AM XI-1.5,YI0,ZI1"};
    EXPECT_EQ(instructions, expected);
}

// Each way out of the loop, with the value that reaches AgentComplete.
TEST_F(RecordingLoopTest, EveryExitReportsItsCompletionValue) {
    const struct {
        const char* name;
        const char* command;
        std::vector<Action> actions;
        std::vector<std::string> answers;
        bool expected;
        std::size_t instructions;
    } cases[] = {
        {"IM cancelled", "RECORD", {Action::OperatorCancel}, {}, true, 0},
        {"prompt cancelled", "RECORD", {Action::Complete, Action::OperatorCancel}, {}, false, 0},
        {"prompt cancelled by host",
         "RECORD",
         {Action::Complete, Action::HostCancel},
         {},
         false,
         0},
        {"answer R", "RECORD", {}, {"R"}, false, 0},
        {"answer r", "RECORD", {}, {"r"}, false, 0},
        {"QP cancelled",
         "RECORD",
         {Action::Complete, Action::Complete, Action::OperatorCancel},
         {""},
         true,
         0},
        {"SF cancelled",
         "SEEK",
         {Action::Complete, Action::Complete, Action::Complete, Action::OperatorCancel},
         {""},
         true,
         1},
        {"error in CommandPost", "RECORD", {Action::Complete, Action::Raise}, {}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture object is shared by every case in the loop, so each case clears the previous
        // run's posts, answers and results first.
        ResetRun();
        actions.assign(c.actions.begin(), c.actions.end());
        answers.assign(c.answers.begin(), c.answers.end());
        // Every case gets one position to capture, even those that end before asking for it.
        positions = {{1, 2, 3}};
        ASSERT_TRUE(InitializeAgent(c.command));
        RunToCompletion();
        EXPECT_EQ(agentComplete, c.expected);
        EXPECT_EQ(instructions.size(), c.instructions);
        EXPECT_TRUE(agentObject->Window()->Loaded()) << "the window stays until Terminate";
    }
}

// Message boxes are recorded as caption|text. The raised error is shown before AgentComplete
// reports true.
TEST_F(RecordingLoopTest, ErrorExitShowsTheMessageBoxThenCompletesWithTrue) {
    actions = {Action::Complete, Action::Raise};
    ASSERT_TRUE(InitializeAgent());
    RunToCompletion();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0], "FakeHost|The machine is not ready.");
    EXPECT_EQ(agentComplete, true);
    EXPECT_TRUE(agentObject->Window()->Loaded()) << "the window stays until Terminate";
}

// Answering R calls the host's AgentComplete(false). When that call raises, the error exit shows
// its message and calls AgentComplete(true). agentCompleteCalls records each attempt, while
// agentComplete is set only by a call that returns.
TEST_F(RecordingLoopTest, ErrorOfTheHostsAgentCompleteTakesTheErrorExit) {
    const struct {
        const char* name;
        int errors;
        std::optional<bool> completed;
    } cases[] = {
        {"the first call raises", 1, true},
        // The error exit's own call is the last one, whatever it raises.
        {"both calls raise", 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        agentCompleteErrors = c.errors;
        answers = {"R"};
        ASSERT_TRUE(InitializeAgent());
        // Waits for the second call, the error exit's own call.
        ASSERT_TRUE(testing_support::LoopUntil([this] { return agentCompleteCalls.size() >= 2; }))
            << "AgentComplete was not called again after its error";
        // Lets events still queued after the second call run before the checks.
        platform::DoEvents();
        EXPECT_EQ(messageBoxes, std::vector<std::string>{"FakeHost|The part program is closed."});
        EXPECT_EQ(agentCompleteCalls, (std::vector<bool>{false, true}));
        // With both calls raising, nothing returns, so no completion value is recorded.
        EXPECT_EQ(agentComplete, c.completed);
        EXPECT_TRUE(agentObject->Window()->Loaded()) << "the window stays until Terminate";
    }
}

TEST_F(RecordingLoopTest, PointCounterAdvancesFromTheInformationFile) {
    // The cases store "7.5" and "8.5", which parse only with '.' as the separator.
    testing_support::SeparatorScope point(".");  // "7.5" and "8.5" below
    // The next number is the stored value plus one, rounded half to even. A stored 7.5 gives 8.5,
    // which becomes 8; a stored 8.5 gives 9.5, which becomes 10. A missing file or an empty value
    // starts at 1.
    const struct {
        std::optional<std::string> stored;  // nullopt: no file
        std::string point;
        std::string written;
    } cases[] = {
        {std::nullopt, "SF _PNT1", "1"}, {"", "SF _PNT1", "1"},      {"41", "SF _PNT42", "42"},
        {"7.5", "SF _PNT8", "8"},        {"8.5", "SF _PNT10", "10"},  // 9.5 rounds half to even
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(no file)"));
        // The no-file case needs the previous case's file gone.
        std::remove(informationFile.c_str());
        if (c.stored) {
            ASSERT_TRUE(platform::WriteFileAtomically(
                informationFile,
                "[Other]\nKey=1\n[LastSeqUsed]\nMeasurePoint=" + *c.stored + "\n"));
        }
        ResetRun();
        RecordOneSeekPoint();
        ASSERT_EQ(instructions.size(), 2u);
        EXPECT_EQ(instructions[1], c.point);
        EXPECT_EQ(Counter(), c.written);
        // Writing the counter keeps the file's other sections; with no file, the key is absent.
        EXPECT_EQ(modUtilities::ReadIniValue(informationFile, "Other", "Key"), c.stored ? "1" : "");
    }
}

// The agent cancels the point instruction itself, yet the counter already holds 1 and the run
// completes with true.
TEST_F(RecordingLoopTest, CounterIsWrittenBeforeThePointInstructionIsSent) {
    actions = {Action::Complete, Action::Complete, Action::Complete, Action::OperatorCancel};
    RecordOneSeekPoint();
    EXPECT_EQ(posts.back(), "SF _PNT1");
    EXPECT_EQ(Counter(), "1") << "a point that does not complete still uses up its number";
    EXPECT_EQ(agentComplete, true);
}

// "abc" is not a number, and 32767 plus one, 32768, does not fit the counter's range. Both are
// caught before anything is written, and no point is sent.
TEST_F(RecordingLoopTest, BadCounterValuesTakeTheErrorExitAndLeaveTheFileUnchanged) {
    const struct {
        const char* stored;
        const char* message;
    } cases[] = {
        {"abc", "Jantrel|Type mismatch"},
        {"32767", "Jantrel|Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string content = std::string("[LastSeqUsed]\nMeasurePoint=") + c.stored + "\n";
        ASSERT_TRUE(platform::WriteFileAtomically(informationFile, content));
        ResetRun();
        RecordOneSeekPoint();
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_EQ(messageBoxes[0], c.message);
        EXPECT_EQ(agentComplete, true);
        EXPECT_EQ(platform::ReadWholeFile(informationFile), content);
        EXPECT_EQ(instructions.size(), 1u) << "the move is posted, the point is not";
    }
}

// A point number that cannot be stored would be handed out again by the next point: the run
// takes the error exit before the point is sent, and the file keeps what it held.
TEST_F(RecordingLoopTest, CounterThatCannotBeStoredTakesTheErrorExit) {
    // The folder holding the information file, under which each case makes its own file.
    const std::string folder = informationFile.substr(0, informationFile.rfind('/'));
    const struct {
        const char* name;
        std::string file;
        std::function<void(const std::string&)> prepare;
        std::optional<std::string> keeps;  // the file's content after the run
    } cases[] = {
        {"the write fails", folder + "/held.ini",
         [](const std::string& file) {
             ASSERT_TRUE(platform::WriteFileAtomically(file, "[LastSeqUsed]\nMeasurePoint=5\n"));
             // The hook returns an errno for a write step. Failing only the rename leaves the old
             // content in place, which the case checks afterwards.
             platform::SetWriteFaultForTesting([](platform::WriteStep step) {
                 return step == platform::WriteStep::Rename ? EROFS : 0;
             });
         },
         "[LastSeqUsed]\nMeasurePoint=5\n"},
        {"a folder in place of the file", folder + "/folder.ini",
         [](const std::string& file) { std::filesystem::create_directory(file); }, std::nullopt},
        {"a FIFO in place of the file", folder + "/fifo.ini",
         [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, std::nullopt},
        {"a missing folder", folder + "/missing/part.ini", [](const std::string&) {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        // Each case points the run at its own file before InitializeAgent.
        informationFile = c.file;
        c.prepare(c.file);
        // A second position is scripted so that a run that went on after the failure would post
        // another move.
        answers = {"", ""};
        positions = {{1, 2, 3}, {4, 5, 6}};
        ASSERT_TRUE(InitializeAgent("SEEK"));
        RunToCompletion();
        // Clears the hook so later cases and tests can write normally.
        platform::SetWriteFaultForTesting({});
        EXPECT_EQ(messageBoxes, std::vector<std::string>{"Jantrel|The point counter cannot be "
                                                         "stored in '" +
                                                         c.file + "'."});
        EXPECT_EQ(agentComplete, true);
        EXPECT_EQ(instructions, std::vector<std::string>{"SK X1,Y2,Z3"})
            << "the move is posted, the point is not";
        EXPECT_EQ(posts.back(), "QP") << "no point instruction is sent";
        // Cases without a regular file have no content to compare.
        if (c.keeps) {
            EXPECT_EQ(platform::ReadWholeFile(c.file), c.keeps);
        }
    }
}

// The counter is read with the comma separator, so "7,5" plus one is 8.5, which rounds to 8.
// Coordinates in move texts still use '.'.
TEST_F(RecordingLoopTest, CommaDecimalSeparatorStillWritesPointsInMoveTexts) {
    platform::SetDecimalSeparatorOverride(",");
    ASSERT_TRUE(
        platform::WriteFileAtomically(informationFile, "[LastSeqUsed]\nMeasurePoint=7,5\n"));
    answers = {""};
    positions = {{2.5, -0.25, 1234.5678}};
    ASSERT_TRUE(InitializeAgent("SEEK"));
    RunToCompletion();
    // Resets the override so later tests parse with the platform separator.
    platform::SetDecimalSeparatorOverride(std::nullopt);
    const std::vector<std::string> expected = {"SK X2.5,Y-0.25,Z1234.568", "SF _PNT8"};
    EXPECT_EQ(instructions, expected);
}

// Terminate while the prompt is outstanding closes the run without any AgentComplete call.
TEST_F(RecordingLoopTest, TerminateDuringThePromptEndsTheRunWithoutCompletion) {
    actions = {Action::Complete, Action::Terminate};
    ASSERT_TRUE(InitializeAgent());
    RunToCompletion();
    // Lets the closing of the forms finish before they are counted.
    platform::DoEvents();
    EXPECT_FALSE(agentComplete.has_value());
    EXPECT_TRUE(window::FormMain::OpenForms().empty());
    // Only IM and the prompt were posted; nothing follows Terminate.
    EXPECT_EQ(posts.size(), 2u);
}
