#pragma once

// Waiting for a condition while the Qt event loop of this thread runs, for the tests and
// benchmarks that drive the real window: they poll rather than sleep a fixed time, so a loaded
// machine only makes them slower, never wrong.

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>

namespace orvex::test {

// Runs the event loop until done holds; false when it did not within patience.
template <class Done>
bool RunQtLoopUntil(Done done, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace orvex::test
