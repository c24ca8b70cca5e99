#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// The simulated coordinate-measuring machine: its position and the registers that the
// machine-language object exposes. Each machine has a process value and a handle that the
// host hands out; a machine-language object binds to a machine by exactly these two values.
class SimulatedMachine : public std::enable_shared_from_this<SimulatedMachine> {
  public:
    static std::shared_ptr<SimulatedMachine> Create();
    ~SimulatedMachine();

    int32_t ProcessValue() const { return m_lProcess; }
    int32_t HandleValue() const { return m_lHandle; }
    // The machine with these values, or nullptr.
    static std::shared_ptr<SimulatedMachine> Find(int32_t process, int32_t handle);

    // What the machine does when a command completes.
    void SetStartPosition(const Point3& p) { m_Start = p; }
    void ReportStart() { m_StartRegisters = m_Start; }                    // "IM"
    void ReportAnswer(const std::string& answer) { m_sAnswer = answer; }  // "G$" prompt
    void ReportPosition(const Point3& p) { m_Captured = p; }              // "QP"

    const Point3& StartRegisters() const { return m_StartRegisters; }
    const std::string& Answer() const { return m_sAnswer; }
    const Point3& Captured() const { return m_Captured; }

  private:
    SimulatedMachine() = default;

    int32_t m_lProcess = 0;
    int32_t m_lHandle = 0;
    Point3 m_Start;
    Point3 m_StartRegisters;
    Point3 m_Captured;
    std::string m_sAnswer;
};

}  // namespace host
