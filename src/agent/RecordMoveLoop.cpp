// The recording loop of RecordMove: prompt, capture, post one move per position.

#include "agent/HostNames.h"
#include "agent/RecordMove.h"
#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/IgnoreErrors.h"
#include "automation/VariantArray.h"
#include "platform/system/Text.h"
#include "settings/IniValue.h"
#include "strings/TextId.h"
#include "strings/modStringRes.h"
#include "ui/modMessageBox.h"
#include "util/MoveText.h"
#include "window/FormMain.h"

namespace agent {

using automation::Args;
using automation::CSng;
using automation::Variant;

namespace {

constexpr const char* kValuePattern = "0.0000000";

struct Position {
    float x = 0, y = 0, z = 0;
};

std::string AxisText(float value) {
    return modUtilities::MoveValueText(automation::CStr(Variant(value)), kValuePattern);
}

// Current minus reference, at the precision of the register's value, as a single.
float Difference(const Variant& reg, float reference) {
    switch (reg.Type()) {
        case automation::VarType::Single:
        case automation::VarType::Integer:
        case automation::VarType::Boolean:
            return CSng(reg) - reference;
        default:
            return CSng(Variant(automation::CDbl(reg) - static_cast<double>(reference)));
    }
}

window::FormMain& RequireWindow(const std::shared_ptr<window::FormMain>& window) {
    if (!window) automation::RaiseError(automation::err::ObjectNotSet);
    return *window;
}

}  // namespace

void RecordMove::MainThread() {
    try {
        // The host's AgentComplete is a member of the context object like any other: its
        // errors take the error exit too.
        PostAgentComplete(RecordPositions());
    } catch (const automation::AutomationError& e) {
        modMessageBox::ShowMessageBox(
            e.Description(), modMessageBox::MessageBoxOptions::Information, ErrorSource(e));
        // The run ends here whatever the host answers: a second error must not start the
        // error exit again.
        automation::IgnoreAutomationErrors([this] { PostAgentComplete(true); });
    }
}

bool RecordMove::RecordPositions() {
    automation::VariantArray record(automation::Bounds{0, 1});
    record.At(0) = kInstructionKind;
    const std::string prefix = m_bMoveMode ? "AM " : "SK ";

    if (!InternalSendCommand(Variant("IM"))) return true;

    Position reference;
    {
        auto start = [this](int16_t index) {
            Args args{index, static_cast<int16_t>(0)};
            return CSng(automation::GetProperty(m_Zedra, "s", args));
        };
        reference = {start(2), start(3), start(4)};
    }

    RequireWindow(m_Window).Show();
    bool firstPoint = true;

    for (;;) {
        const std::string prompt = modStringRes::GetResString(TextId::PositionPrompt);
        if (!InternalSendCommand(Variant("G$ @DPR@,@" + prompt + "@"))) return false;

        const std::string answer = automation::CStr(automation::GetProperty(m_Zedra, "S0D"));
        if (platform::ToUpper(answer) == "R") return false;

        if (firstPoint) {
            RequireWindow(m_Window).DisableButtons();
            firstPoint = false;
        }

        if (!InternalSendCommand(Variant("QP"))) return true;

        Position move;
        std::string mark;
        if (RequireWindow(m_Window).IsAbsolute()) {
            move = {CSng(automation::GetProperty(m_Zedra, "s8")),
                    CSng(automation::GetProperty(m_Zedra, "s10")),
                    CSng(automation::GetProperty(m_Zedra, "s11"))};
        } else {
            move.x = Difference(automation::GetProperty(m_Zedra, "s8"), reference.x);
            move.y = Difference(automation::GetProperty(m_Zedra, "s10"), reference.y);
            move.z = Difference(automation::GetProperty(m_Zedra, "s11"), reference.z);
            reference = {CSng(automation::GetProperty(m_Zedra, "s8")),
                         CSng(automation::GetProperty(m_Zedra, "s10")),
                         CSng(automation::GetProperty(m_Zedra, "s11"))};
            mark = "I";
        }
        record.At(1) = prefix + "X" + mark + AxisText(move.x) + ",Y" + mark + AxisText(move.y) +
                       ",Z" + mark + AxisText(move.z);
        PostAccumulator(Variant(record));

        if (!m_bMoveMode) {
            record.At(1) = NextPointInstruction();
            if (!InternalSendCommand(record.At(1))) return true;
            PostAccumulator(Variant(record));
        }
    }
}

std::string RecordMove::NextPointInstruction() {
    const std::string file =
        automation::CStr(automation::GetProperty(m_Context, "ProgramInformationFile"));
    const std::string stored = modUtilities::ReadIniValue(file, "LastSeqUsed", "MeasurePoint");
    const int16_t point = stored.empty()
                              ? int16_t{1}
                              : automation::CInt(Variant(automation::TextToNumber(stored) + 1.0));
    const std::string number = std::to_string(point);
    // The number is stored before the instruction is sent: a point that fails uses it up. A
    // number that cannot be stored would be handed out again, so the run stops instead.
    if (modUtilities::WriteIniValue(file, "LastSeqUsed", "MeasurePoint", number) == 0) {
        throw automation::AutomationError(automation::err::PathFileAccessError, {},
                                          "The point counter cannot be stored in '" + file + "'.");
    }
    return "SF _PNT" + number;
}

}  // namespace agent
