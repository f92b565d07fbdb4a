// The yardstick of the start-up and idle benchmarks: a bare Qt Widgets window of the main
// window's size, nothing in it, reporting its first painted frame as the program does.

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <optional>

#include "app/StartupReport.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Orvex");
    window.resize(800, 572);
    std::optional<orvex::app::FirstFrameReport> firstFrame;
    if (std::getenv("ORVEX_REPORT_FIRST_FRAME") != nullptr) {
        firstFrame.emplace(window);
    }
    window.show();
    return QApplication::exec();
}
