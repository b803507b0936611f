// The baseline of the editor's start-up: a bare Qt window of the editor's size with a menu bar,
// a label and a status bar, which prints "first-paint-ms T" (T from its main()) at its first
// painted frame and ends. bench_startup runs it beside the editor.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

namespace {
QElapsedTimer SinceStart;

class TLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (Reported) return;
        Reported = true;
        std::printf("first-paint-ms %.3f\n", double(SinceStart.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    bool Reported = false;
};
}  // namespace

int main(int argc, char** argv) {
    SinceStart.start();
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* menu : {"File", "Edit", "Map", "Tileset", "Test", "Help"})
        window.menuBar()->addMenu(menu)->addAction("Item");
    window.setCentralWidget(new TLabel("A bare window"));
    window.statusBar()->showMessage("No map loaded");
    window.setGeometry(190, 60, 950, 650);
    window.show();
    return app.exec();
}
