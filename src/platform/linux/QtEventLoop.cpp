#include "platform/linux/QtEventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <cassert>
#include <map>
#include <mutex>

namespace orvex::platform {
namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
public:
    explicit MessageEvent(const Message& message) : QEvent(kMessageEvent), message_(message) {}
    [[nodiscard]] const Message& Carried() const { return message_; }

private:
    Message message_;
};

class QuitEvent final : public QEvent {
public:
    explicit QuitEvent(int exitCode) : QEvent(kQuitEvent), exitCode_(exitCode) {}
    [[nodiscard]] int ExitCode() const { return exitCode_; }

private:
    int exitCode_;
};

// An object of the UI thread that other threads post events to.
//
// Qt's own locking orders every post before its delivery, but the thread sanitizer cannot see
// inside Qt. Every post and every delivery therefore also take one lock of ours, which shows
// that order to it. It is one lock for all targets because all of them share one queue inside
// Qt, the UI thread's posted events: two threads posting to different targets write that queue
// too.
class PostTarget : public QObject {
public:
    using QObject::QObject;

    // Called on any thread; the object takes the event.
    void Post(QEvent* event) {
        const std::lock_guard lock(Handoff());
        QCoreApplication::postEvent(this, event);
    }

protected:
    // Called by event() before it reads the event.
    static void AwaitHandoff() { const std::lock_guard lock(Handoff()); }

private:
    static std::mutex& Handoff() {
        static std::mutex handoff;
        return handoff;
    }
};

}  // namespace

class QtLoopControl final : public PostTarget {
public:
    explicit QtLoopControl(bool& quitRequested) : quitRequested_(quitRequested) {}

    bool event(QEvent* event) override {
        AwaitHandoff();
        if (event->type() != kQuitEvent) {
            return QObject::event(event);
        }
        quitRequested_ = true;
        QCoreApplication::exit(static_cast<QuitEvent*>(event)->ExitCode());
        return true;
    }

private:
    bool& quitRequested_;
};

namespace {

// The UI-thread side of a window: receives the posted message events and owns the timers.
class WindowReceiver final : public PostTarget {
public:
    WindowReceiver(MessageSink& sink, QObject* parent) : PostTarget(parent), sink_(&sink) {}

    bool event(QEvent* event) override {
        AwaitHandoff();
        if (event->type() != kMessageEvent) {
            return QObject::event(event);
        }
        Deliver([&] { sink_->OnMessage(static_cast<MessageEvent*>(event)->Carried()); });
        return true;
    }

    void SetTimer(TimerId id, std::chrono::milliseconds interval) {
        QTimer*& timer = timers_[id];
        if (timer == nullptr) {
            timer = new QTimer(this);
            QObject::connect(timer, &QTimer::timeout, this, [this, id] { Deliver([&] { sink_->OnTimer(id); }); });
        }
        timer->start(interval);
    }

    void KillTimer(TimerId id) {
        if (const auto timer = timers_.find(id); timer != timers_.end()) {
            timer->second->stop();
        }
    }

    // Stops every delivery and frees the receiver, later if one of its deliveries is running.
    void Detach() {
        sink_ = nullptr;
        for (const auto& [id, timer] : timers_) {
            timer->stop();
        }
        if (deliveries_ > 0) {
            deleteLater();
        } else {
            delete this;
        }
    }

private:
    template <typename Delivery>
    void Deliver(const Delivery& delivery) {
        if (sink_ == nullptr) {
            return;
        }
        ++deliveries_;
        delivery();
        --deliveries_;
    }

    MessageSink* sink_;
    std::map<TimerId, QTimer*> timers_;
    int deliveries_ = 0;
};

class QtWindow final : public WindowHandle {
public:
    explicit QtWindow(WindowReceiver& receiver) : receiver_(&receiver) {}

    void PostMessage(MessageId id, WParam wParam, LParam lParam) override {
        const std::lock_guard lock(mutex_);
        if (receiver_ != nullptr) {
            receiver_->Post(new MessageEvent(Message{id, wParam, lParam}));
        }
    }

    void SetTimer(TimerId id, std::chrono::milliseconds interval) override {
        if (WindowReceiver* receiver = Receiver()) {
            receiver->SetTimer(id, interval);
        }
    }

    void KillTimer(TimerId id) override {
        if (WindowReceiver* receiver = Receiver()) {
            receiver->KillTimer(id);
        }
    }

    void Close() override {
        WindowReceiver* receiver = nullptr;
        {
            const std::lock_guard lock(mutex_);
            std::swap(receiver, receiver_);
        }
        // Deleting the receiver also discards the message events still queued for it.
        if (receiver != nullptr) {
            receiver->Detach();
        }
    }

private:
    WindowReceiver* Receiver() {
        const std::lock_guard lock(mutex_);
        return receiver_;
    }

    std::mutex mutex_;
    WindowReceiver* receiver_;
};

}  // namespace

QtEventLoop::QtEventLoop() : control_(std::make_unique<QtLoopControl>(quitRequested_)) {
    assert(QCoreApplication::instance() != nullptr);
}

QtEventLoop::~QtEventLoop() {
    for (const std::weak_ptr<WindowHandle>& window : windows_) {
        if (const auto open = window.lock()) {
            open->Close();
        }
    }
}

std::shared_ptr<WindowHandle> QtEventLoop::CreateWindow(MessageSink& sink) {
    std::erase_if(windows_, [](const std::weak_ptr<WindowHandle>& window) { return window.expired(); });
    auto window = std::make_shared<QtWindow>(*new WindowReceiver(sink, control_.get()));
    windows_.push_back(window);
    return window;
}

int QtEventLoop::Run() {
    const int exitCode = QCoreApplication::exec();
    quitRequested_ = false;
    return exitCode;
}

void QtEventLoop::Quit(int exitCode) {
    control_->Post(new QuitEvent(exitCode));
}

void QtEventLoop::RunUntil(const std::function<bool()>& done) {
    QEventLoop nested;
    const auto finished = [&] { return quitRequested_ || done(); };
    while (!finished()) {
        // Inside the handler of a posted event, Qt's dispatcher only wakes for events posted
        // after that handler began; the ones queued before it are handed out explicitly.
        QCoreApplication::sendPostedEvents();
        if (finished()) {
            break;
        }
        nested.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

Clock& QtEventLoop::GetClock() {
    return clock_;
}

}  // namespace orvex::platform
