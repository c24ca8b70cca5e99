#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Reads lines from standard input through the event loop, so that the loop keeps running
// while the user types. Each complete line (without its line end) goes to onLine; the end
// of input goes to onEnd once.
class LineInput {
  public:
    LineInput(std::function<void(std::string)> onLine, std::function<void()> onEnd);
    ~LineInput();
    LineInput(const LineInput&) = delete;
    LineInput& operator=(const LineInput&) = delete;

    // Stops or resumes delivery; lines that arrive while paused wait in the buffer.
    void SetActive(bool active);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform
