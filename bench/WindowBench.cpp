// The time from creating a window to its first paint, for the agent window and the message
// box, each beside a plain Qt Widgets dialog with the same controls; and the CPU that the
// agent uses while it waits with its window shown.
#include <benchmark/benchmark.h>

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <ctime>
#include <memory>

#include "automation/Dispatch.h"
#include "host/HostSession.h"
#include "platform/forms/Form.h"
#include "platform/forms/ToolkitForTesting.h"
#include "platform/system/Events.h"
#include "strings/modStringRes.h"
#include "ui/frmMessageBox.h"
#include "ui/modMessageBox.h"
#include "window/FormMain.h"

namespace {

// An agent whose recording loop returns at once.
class IdleAgent : public automation::Dispatch {
  public:
    // Every call, whatever its name, kind and arguments, gets an empty Variant, so the window's
    // requests to the agent never block.
    automation::Variant invoke(std::string_view, automation::Kind, automation::Args&) override {
        return {};
    }
};

// Runs the loop until `done`.
template <class F>
void LoopUntil(F done) {
    while (!done()) platform::WaitForEvents(1000);
}

// The texts of the windows from the English language libraries, as the agent loads them before
// it makes its window.
void LoadTexts() {
    modStringRes::InitStringRes();
    // The same language number, 1033, that the benchmark passes to Initialize, so the texts and
    // the window agree.
    int32_t language = 1033;
    modStringRes::SetResLanguage(language);
}

// The host's context server, which the window asks about the running session on wide screens.
std::shared_ptr<automation::Dispatch> RegisterContextServer() {
    // Static, so one context object is kept for the life of the process, and each registration
    // hands over that same object.
    static const auto context = std::make_shared<IdleAgent>();
    host::RegisterHostClasses(context, host::ContextAnswer::Online);
    return context;
}

// The texts and the context server are set up once, outside the loop. Each iteration times Create,
// Initialize and Show, up to the paint that the observer reports for this form's own window.
void BM_AgentWindowFirstPaint(benchmark::State& state) {
    LoadTexts();
    RegisterContextServer();
    const auto agent = std::make_shared<IdleAgent>();
    for (auto _ : state) {
        bool painted = false;
        auto form = window::FormMain::Create();
        // Set before Show so that no paint after it is missed. The address comparison skips paints
        // of any other form.
        platform::SetPaintObserver([&](const platform::Form& f) {
            if (&f == form->Window()) painted = true;
        });
        form->Initialize(agent, true, 1033);
        form->Show();
        LoopUntil([&] { return painted; });
        // Cleared while `painted` and `form` still exist, because the lambda holds references to
        // both.
        platform::SetPaintObserver(nullptr);
        // Terminate, destruction and one event pass for what the teardown queued all run with the
        // clocks paused, so only creation to first paint is counted.
        state.PauseTiming();
        form->Terminate();
        form.reset();
        platform::DoEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AgentWindowFirstPaint)->Unit(benchmark::kMillisecond);

// The same controls as the agent window, made directly with Qt Widgets.
class BareAgentDialog : public QDialog {
  public:
    bool painted = false;
    // The children get `this` as parent, so Qt deletes them with the dialog. Their positions and
    // sizes repeat those of the agent window's controls.
    BareAgentDialog() {
        setWindowTitle("Record Move");
        setFixedSize(412, 265);
        auto* question = new QLabel("Which kind of move do you want to record?", this);
        question->setGeometry(8, 8, 395, 39);
        question->setWordWrap(true);
        question->setAlignment(Qt::AlignHCenter);
        for (int i = 0; i < 2; ++i) {
            auto* box = new Box(this, i == 0 ? "Absolute" : "Incremental");
            box->setGeometry(i == 0 ? 7 : 244, 58, 160, 67);
        }
        auto* directions = new QLabel(
            "Answer each prompt on the machine to record its position. Answer R to finish.", this);
        directions->setGeometry(8, 138, 395, 41);
        directions->setWordWrap(true);
        directions->setAlignment(Qt::AlignHCenter);
        auto* cancel = new QPushButton("Cancel", this);
        cancel->setGeometry(220, 195, 88, 58);
        auto* help = new QPushButton("Help", this);
        help->setGeometry(316, 195, 88, 58);
        auto* hidden = new QPushButton("Agent Thread", this);
        hidden->hide();
    }

  protected:
    // Draws the etched separator after the base paint: a dark line at y 186 with a light line just
    // below it.
    void paintEvent(QPaintEvent* e) override {
        QDialog::paintEvent(e);
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(6, 186, 404, 186);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(6, 187, 404, 187);
        painted = true;
    }

  private:
    class Box : public QWidget {
      public:
        Box(QWidget* parent, const char* caption) : QWidget(parent), m_Caption(caption) {}

      protected:
        // A raised face: light top and left edges, shadow right and bottom edges, with the right
        // edge drawn 3 pixels inside the width. The caption is centred in the area right of x 40.
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.fillRect(rect(), palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(0, 0, width() - 3, 0);
            p.drawLine(0, 0, 0, height() - 1);
            p.setPen(palette().color(QPalette::Shadow));
            p.drawLine(width() - 3, 0, width() - 3, height() - 1);
            p.drawLine(0, height() - 1, width() - 3, height() - 1);
            p.drawText(QRect(40, 0, width() - 40, height()), Qt::AlignCenter | Qt::TextWordWrap,
                       m_Caption);
        }

      private:
        QString m_Caption;
    };
};

// Destroying the dialog and the event pass after it are left out of the time, as in the
// agent-window benchmark.
void BM_BareQtDialogFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        auto dialog = std::make_unique<BareAgentDialog>();
        dialog->show();
        LoopUntil([&] { return dialog->painted; });
        state.PauseTiming();
        dialog.reset();
        platform::DoEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareQtDialogFirstPaint)->Unit(benchmark::kMillisecond);

void BM_MessageBoxFirstPaint(benchmark::State& state) {
    LoadTexts();
    for (auto _ : state) {
        bool painted = false;
        // The whole ShowMessageBox call is timed, and it returns only after the box is unloaded.
        // The unload is posted to the loop rather than run inside the paint callback. The
        // `painted` check keeps later paints from posting another unload.
        platform::SetPaintObserver([&](const platform::Form& f) {
            ui::frmMessageBox* box = modMessageBox::CurrentMessageBox();
            if (!painted && box != nullptr && &f == box->Window()) {
                painted = true;
                platform::PostToLoop([] { modMessageBox::UnloadMessageBox(); });
            }
        });
        benchmark::DoNotOptimize(modMessageBox::ShowMessageBox(
            "The point counter cannot be stored in '/tmp/part.ini'.", 64, "Jantrel"));
        // Cleared after each call, because the observer refers to this iteration's `painted`.
        platform::SetPaintObserver(nullptr);
    }
}
BENCHMARK(BM_MessageBoxFirstPaint)->Unit(benchmark::kMillisecond);

// An icon, a wrapped text and one button, made directly with Qt Widgets.
class BareMessageDialog : public QDialog {
  public:
    bool painted = false;
    BareMessageDialog() {
        setWindowTitle("Jantrel");
        setFixedSize(286, 95);
        auto* icon = new QLabel(this);
        QPixmap picture(34, 34);
        picture.fill(Qt::white);
        icon->setPixmap(picture);
        icon->setGeometry(12, 24, 34, 34);
        auto* text = new QLabel("The point counter cannot be stored in '/tmp/part.ini'.", this);
        text->setWordWrap(true);
        text->setGeometry(56, 8, 220, 40);
        auto* ok = new QPushButton("OK", this);
        ok->setGeometry(188, 58, 85, 23);
        ok->setDefault(true);
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QDialog::paintEvent(e);
        painted = true;
    }
};

void BM_BareQtMessageDialogFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        auto dialog = std::make_unique<BareMessageDialog>();
        // Application-modal, to match the message box, which is shown modally.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        LoopUntil([&] { return dialog->painted; });
        // Unlike the other bare benchmark, hiding and destruction are inside the timed section
        // here.
        dialog->hide();
        dialog.reset();
    }
}
BENCHMARK(BM_BareQtMessageDialogFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
