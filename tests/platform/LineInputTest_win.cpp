// LineInput on Windows: standard input read by a thread of its own, from a pipe or a file, the
// lines handed on in the loop's thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LoopUntil.h"
#include "TempFolder.h"
#include "platform/system/Events.h"
#include "platform/system/LineInput.h"

namespace {

// Standard input replaced by a handle for the scope's life.
class StandardInputScope {
  public:
    // Keeps the former standard input so the destructor can put it back. The scope closes neither
    // handle, so each test closes its own handles after the scope ends.
    explicit StandardInputScope(HANDLE input) : m_Former(GetStdHandle(STD_INPUT_HANDLE)) {
        SetStdHandle(STD_INPUT_HANDLE, input);
    }
    ~StandardInputScope() { SetStdHandle(STD_INPUT_HANDLE, m_Former); }
    // Copying is deleted so the former handle is restored exactly once.
    StandardInputScope(const StandardInputScope&) = delete;
    StandardInputScope& operator=(const StandardInputScope&) = delete;

  private:
    HANDLE m_Former;
};

// What the two callbacks saw: each line in order, the id of the thread that delivered it, and how
// many times the end was reported.
struct Received {
    std::vector<std::string> lines;
    std::vector<DWORD> threads;
    int ends = 0;
};

// The callbacks hold `received` by reference, so it must outlive the reader. The tests declare it
// before the block that owns the reader.
std::unique_ptr<platform::LineInput> Reader(Received& received) {
    return std::make_unique<platform::LineInput>(
        [&received](std::string line) {
            received.lines.push_back(std::move(line));
            received.threads.push_back(GetCurrentThreadId());
        },
        [&received] { ++received.ends; });
}

// A short write fails the test. A fatal assertion here returns only from this helper, not from the
// test.
void Write(HANDLE pipe, const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
}

}  // namespace

TEST(LineInputWin, LinesFromAPipeReachTheLoopsThreadAsTheyComeAndTheEndOnce) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    Received received;
    {
        const StandardInputScope scope(readEnd);
        auto input = Reader(received);
        // Nothing has been written: the reader waits for the pipe while the loop runs on.
        bool ran = false;
        platform::PostToLoop([&] { ran = true; });
        ASSERT_TRUE(testing_support::LoopUntil([&] { return ran; }));
        EXPECT_TRUE(received.lines.empty());

        // "first" is complete and arrives without its CR. "sec" is held until the rest of its line
        // comes.
        Write(writeEnd, "first\r\nsec");
        ASSERT_TRUE(testing_support::LoopUntil([&] { return received.lines.size() == 1; }));
        // This write completes "second" and adds an empty line. The last text has no line end, so
        // it stays held and only three lines arrive.
        Write(writeEnd, "ond\n\nlast without a line end");
        ASSERT_TRUE(testing_support::LoopUntil([&] { return received.lines.size() == 3; }));
        EXPECT_EQ(received.ends, 0);
        // Closing the write end ends the pipe: the held partial line is delivered, and then the
        // end is reported once.
        CloseHandle(writeEnd);
        ASSERT_TRUE(testing_support::LoopUntil([&] { return received.ends == 1; }));
        // Runs anything still posted, so a second end report would be counted before the checks
        // below.
        platform::DoEvents();
    }
    // Closed only after the block has destroyed the reader and restored standard input.
    CloseHandle(readEnd);
    EXPECT_EQ(received.lines,
              (std::vector<std::string>{"first", "second", "", "last without a line end"}));
    EXPECT_EQ(received.ends, 1);
    for (const DWORD thread : received.threads) EXPECT_EQ(thread, GetCurrentThreadId());
}

TEST(LineInputWin, LinesOfAFileWaitWhileDeliveryIsPaused) {
    testing_support::TempFolder folder;
    const std::filesystem::path path = testing_support::PathOf(folder / "input.txt");
    {
        std::ofstream file(path, std::ios::binary);
        file << "one\r\ntwo\nthree";
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    Received received;
    {
        const StandardInputScope scope(file);
        // Declared before it is assigned so the line callback can reach the reader through the
        // captured reference.
        std::unique_ptr<platform::LineInput> input;
        // The first line pauses delivery, as the interactive operator does once it has its
        // answer: the rest waits until delivery resumes.
        input = std::make_unique<platform::LineInput>(
            [&](std::string line) {
                received.lines.push_back(std::move(line));
                if (received.lines.size() == 1) input->SetActive(false);
            },
            [&] { ++received.ends; });
        ASSERT_TRUE(testing_support::LoopUntil([&] { return received.lines.size() == 1; }));
        // The marker posted after the first line still runs, which shows the loop turns while the
        // remaining lines stay undelivered.
        bool ran = false;
        platform::PostToLoop([&] { ran = true; });
        ASSERT_TRUE(testing_support::LoopUntil([&] { return ran; }));
        EXPECT_EQ(received.lines.size(), 1u);
        EXPECT_EQ(received.ends, 0);
        // Resuming lets "two" and "three" through and then the end. CRLF and LF both end a line,
        // and the final line without a line end still arrives.
        input->SetActive(true);
        ASSERT_TRUE(testing_support::LoopUntil([&] { return received.ends == 1; }));
    }
    CloseHandle(file);
    EXPECT_EQ(received.lines, (std::vector<std::string>{"one", "two", "three"}));
}
