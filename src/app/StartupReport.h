#pragma once

#include <QObject>

class QWidget;

namespace orvex::app {

// For start-up measurements (ORVEX_REPORT_FIRST_FRAME=1): when the main window's first frame
// is painted, prints one line to standard output,
//   first-frame monotonic-ns=<steady clock in ns> vmrss-kb=<resident memory>
// with the time on the same clock a launcher reads before it starts the program.
class FirstFrameReport final : public QObject {
public:
    // Watches window, which must outlive the report.
    explicit FirstFrameReport(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    bool reported_ = false;
};

}  // namespace orvex::app
