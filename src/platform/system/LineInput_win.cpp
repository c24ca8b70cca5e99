#include "platform/system/LineInput.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/system/Events.h"
#include "platform/system/LineInputInternal.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {

// What the reader thread and the loop share: the thread only reads and posts what it read to
// the loop, where the queue (alive while the LineInput is) takes it.
struct Reader {
    HANDLE input = nullptr;
    std::weak_ptr<LineQueue> queue;
    std::atomic<bool> stopped{false};
    // The first half of a console character outside the basic plane, whose second half the
    // next read brings (the reader thread's own).
    std::wstring pendingHalf;
};

// Hands bytes that were read, or the end of the input, to the queue on the loop's thread.
void PostRead(const std::shared_ptr<Reader>& reader, std::string bytes, bool end) {
    PostToLoop([queue = reader->queue, bytes = std::move(bytes), end] {
        const std::shared_ptr<LineQueue> alive = queue.lock();
        if (!alive) return;
        alive->buffer += bytes;
        if (end) alive->ended = true;
        alive->Deliver();
    });
}

// A console gives text: read as UTF-16 and handed on as UTF-8. Ctrl+Z at the start of a line
// ends the input, as the console's own programs take it. A read that Ctrl+C interrupted is no
// end: the termination handler hears of the Ctrl+C.
void ReadConsoleChunk(Reader& reader, std::string& bytes, bool& end) {
    wchar_t chunk[1024];
    DWORD read = 0;
    if (!::ReadConsoleW(reader.input, chunk, static_cast<DWORD>(std::size(chunk)), &read,
                        nullptr)) {
        end = ::GetLastError() != ERROR_OPERATION_ABORTED;
        return;
    }
    std::wstring text(chunk, read);
    text.insert(0, reader.pendingHalf);
    reader.pendingHalf.clear();
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
        reader.pendingHalf = text.back();
        text.pop_back();
    }
    if (text.starts_with(L"\x1A")) {
        end = true;
        return;
    }
    bytes = Utf8FromWide(text);
}

DWORD WINAPI ReadInput(void* parameter) {
    // The thread owns one reference of the shared state from its start on.
    const std::shared_ptr<Reader> reader(*static_cast<std::shared_ptr<Reader>*>(parameter));
    delete static_cast<std::shared_ptr<Reader>*>(parameter);
    DWORD mode = 0;
    const bool console = reader->input != nullptr && reader->input != INVALID_HANDLE_VALUE &&
                         ::GetConsoleMode(reader->input, &mode);
    bool end = reader->input == nullptr || reader->input == INVALID_HANDLE_VALUE;
    while (!end && !reader->stopped.load()) {
        std::string bytes;
        if (console) {
            ReadConsoleChunk(*reader, bytes, end);
        } else {
            // A file, a pipe or a device: bytes as they are. The end of a file, a pipe whose
            // writer has gone, and a handle that cannot be read all end the input.
            char chunk[4096];
            DWORD read = 0;
            if (!::ReadFile(reader->input, chunk, sizeof chunk, &read, nullptr) || read == 0) {
                end = true;
            } else {
                bytes.assign(chunk, read);
            }
        }
        if (reader->stopped.load()) break;
        if (!bytes.empty() || end) PostRead(reader, std::move(bytes), end);
    }
    return 0;
}

}  // namespace

struct LineInput::Impl {
    std::shared_ptr<LineQueue> queue = std::make_shared<LineQueue>();
    std::shared_ptr<Reader> reader = std::make_shared<Reader>();
    HANDLE thread = nullptr;
};

LineInput::LineInput(std::function<void(std::string)> onLine, std::function<void()> onEnd)
    : m_Impl(new Impl) {
    m_Impl->queue->onLine = std::move(onLine);
    m_Impl->queue->onEnd = std::move(onEnd);
    m_Impl->reader->input = ::GetStdHandle(STD_INPUT_HANDLE);
    m_Impl->reader->queue = m_Impl->queue;
    // Standard input blocks its reader: a thread of its own reads it, so that the loop runs
    // on while the user types. Every line is handed on in the loop's thread.
    auto* start = new std::shared_ptr<Reader>(m_Impl->reader);
    m_Impl->thread = ::CreateThread(nullptr, 0, &ReadInput, start, 0, nullptr);
    if (m_Impl->thread == nullptr) {
        delete start;
        // Without a reader there is no input: it ends at once.
        m_Impl->queue->ended = true;
        PostToLoop([queue = std::weak_ptr<LineQueue>(m_Impl->queue)] {
            if (const auto alive = queue.lock()) alive->Deliver();
        });
    }
}

LineInput::~LineInput() {
    if (m_Impl->thread == nullptr) return;
    // The reader stops at its next read; one that waits now for a pipe or a file is woken.
    // What it still posts finds no queue. A console read cannot be cancelled: that thread
    // ends with the process.
    m_Impl->reader->stopped = true;
    ::CancelSynchronousIo(m_Impl->thread);
    ::CloseHandle(m_Impl->thread);
}

void LineInput::SetActive(bool active) {
    m_Impl->queue->active = active;
    if (active) m_Impl->queue->Deliver();
}

}  // namespace platform
