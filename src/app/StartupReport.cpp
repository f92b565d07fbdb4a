#include "app/StartupReport.h"

#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace orvex::app {
namespace {

// The "VmRSS:" value of /proc/self/status in kB; 0 where the system has no such file.
long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

}  // namespace

FirstFrameReport::FirstFrameReport(QWidget& window) : window_(window) { window_.installEventFilter(this); }

// The first paint event arrives once the window is exposed on the screen.
bool FirstFrameReport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Paint && !reported_) {
        reported_ = true;
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        std::printf("first-frame monotonic-ns=%lld vmrss-kb=%ld\n", static_cast<long long>(now.count()),
                    ResidentKilobytes());
        std::fflush(stdout);
    }
    return false;
}

}  // namespace orvex::app
