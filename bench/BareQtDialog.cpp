// bare_qt_dialog: the yardstick for the agent's start-up and memory. A bare Qt Widgets process
// that shows one dialog, prints "shown" once the dialog has been shown, and exits; with
// --stay it keeps the dialog shown until its standard input closes.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Prints the line from the loop once the dialog's window has been shown.
class Dialog : public QDialog {
  protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        if (m_bReported) return;
        m_bReported = true;
        QMetaObject::invokeMethod(
            this, [] { std::cout << "shown" << std::endl; }, Qt::QueuedConnection);
    }

  private:
    bool m_bReported = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool stay = argc == 2 && std::string(argv[1]) == "--stay";
    if (argc > 2 || (argc == 2 && !stay)) {
        std::cerr << "usage: bare_qt_dialog [--stay]\n";
        return 2;
    }
    Dialog dialog;
    dialog.setWindowTitle(QStringLiteral("Record"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(
        new QLabel(QStringLiteral("Move the machine to the point, then press Done.")));
    layout->addWidget(new QPushButton(QStringLiteral("Cancel")));
    dialog.show();

    QSocketNotifier input(0, QSocketNotifier::Read);
    if (stay) {
        QObject::connect(&input, &QSocketNotifier::activated, [&input] {
            char byte = 0;
            if (std::fread(&byte, 1, 1, stdin) == 0) {
                input.setEnabled(false);
                QApplication::quit();
            }
        });
    } else {
        input.setEnabled(false);
        // Once the line is out, the process ends.
        QMetaObject::invokeMethod(
            &app,
            [] { QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection); },
            Qt::QueuedConnection);
    }
    return QApplication::exec();
}
