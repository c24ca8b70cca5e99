#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/Variant.h"

// An executable that COM starts as the local server of its classes (-Embedding). This header
// holds no system name, so that a program's main source stays free of the system's headers.
namespace com {

// COM on this thread, a single-threaded apartment, while the object lives (CoInitializeEx
// and CoUninitialize).
class Apartment {
  public:
    Apartment();
    ~Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    // Whether COM could be started on this thread.
    bool Started() const { return m_bStarted; }

  private:
    bool m_bStarted = false;
};

// A class that the server hands out: its class id ("{...}"), a name for messages, and how an
// object of it is made.
struct ServedClass {
    std::string classId;
    std::string name;
    std::function<automation::ObjectRef()> make;
};

// Serves the classes to COM from this thread's loop until the last object handed out is
// released, or none was asked for within firstObjectTimeoutMs. Each class object serves one
// creation, and once one object has been handed out the others are withdrawn too: every
// creator gets a server process of its own. False, with the reason in *problem, when a class
// object cannot be registered.
bool ServeUntilReleased(const std::vector<ServedClass>& classes, uint32_t firstObjectTimeoutMs,
                        std::string* problem);

}  // namespace com
