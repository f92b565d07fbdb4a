#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include <atomic>
#include <chrono>

#include "device/model/ApplyEngine.h"
#include "device/model/SettingsReports.h"
#include "device/transport/ReportChannels.h"

namespace orvex::test {

// A driver library's SetFeature as the sender sees it: keeps every report and answers as told.
// Safe to use from several threads.
class FakeFeatureChannel final : public FeatureChannel {
public:
    // Given the 1-based number of the call and the report: whether it is sent.
    using Answer = std::function<bool(std::size_t call, std::span<const std::uint8_t> report)>;

    bool SetFeature(std::span<const std::uint8_t> report) override {
        std::size_t call = 0;
        {
            const std::lock_guard lock(mutex_);
            received_.emplace_back(report.begin(), report.end());
            call = received_.size();
        }
        const bool sent = answer ? answer(call, report) : true;
        if (afterCall) {
            afterCall(call);
        }
        return sent;
    }

    [[nodiscard]] std::vector<Report> Received() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }

    Answer answer;
    // Runs after each call, given its number: where the mouse's acknowledgement comes in.
    std::function<void(std::size_t call)> afterCall;

private:
    mutable std::mutex mutex_;
    std::vector<Report> received_;
};

class FakeBluetoothChannel final : public BluetoothReportChannel {
public:
    bool WriteReport(std::span<const std::uint8_t> report) override {
        written.emplace_back(report.begin(), report.end());
        return accepts;
    }
    std::vector<Report> written;
    bool accepts = true;
};

// The page's side of an apply, counted; safe to use from the worker while others read.
class CountingApplyUi final : public ApplyUi {
public:
    void StopReceiverWatchdog() override { ++watchdogStops; }
    void StartReceiverWatchdog(std::chrono::milliseconds) override { ++watchdogStarts; }
    void ShowApplyRing(bool visible) override { ringShown = visible; }
    void ShowNotConfirmed(bool notConfirmed) override { notConfirmedShown = notConfirmed; }

    std::atomic<int> watchdogStops{0};
    std::atomic<int> watchdogStarts{0};
    std::atomic<bool> ringShown{false};
    std::atomic<bool> notConfirmedShown{false};
};

}  // namespace orvex::test
