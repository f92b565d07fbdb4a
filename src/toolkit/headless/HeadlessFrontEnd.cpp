/*
 * Records what a desktop would show, without drawing anything. It tracks the open windows in
 * creation order, the foreground window, open menus, shown tray icons and reported control
 * changes. It also answers modal windows and file dialogs from first-in-first-out queues of
 * scripted handlers, throwing ScriptError when a queue is empty. WindowCreated, MenuChanged and
 * TrayIconChanged add entries to the tracked lists. WindowDestroyed and ControlRemoving remove the
 * entries, and the change records, that point at what is going away.
 */
#include "toolkit/headless/HeadlessFrontEnd.h"

#include <algorithm>

#include "toolkit/MenuWindow.h"
#include "toolkit/TrayIcon.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::toolkit::headless {
namespace {

// Keeps item in items exactly while present holds, in the order of arrival.
template <class T>
void Track(std::vector<T*>& items, T* item, bool present) {
    // Erasing first means a repeated report never adds a duplicate, and re-reporting a present
    // item moves it to the end: with {A, B}, Track(A, true) gives {B, A}.
    std::erase(items, item);
    if (present) {
        items.push_back(item);
    }
}

}  // namespace

WindowImplBase* HeadlessFrontEnd::FindWindow(std::string_view className) const {
    // The search runs from the newest window, so with two open "MsgWnd" windows the one created
    // later is returned.
    const auto found = std::find_if(windows_.rbegin(), windows_.rend(),
                                    [&](WindowImplBase* window) { return window->GetWindowClassName() == className; });
    return found == windows_.rend() ? nullptr : *found;
}

void HeadlessFrontEnd::WindowCreated(WindowImplBase& window) { Track(windows_, &window, true); }

void HeadlessFrontEnd::WindowChanged(WindowImplBase& window, WindowChange change) {
    // Only Foreground changes are kept; every other WindowChange is ignored.
    if (change == WindowChange::Foreground) {
        foreground_ = &window;
    }
}

void HeadlessFrontEnd::ModalStarted(WindowImplBase& window) {
    const std::string className(window.GetWindowClassName());
    // The history is recorded before the empty check, so a dialog that fails still appears in
    // ModalHistory.
    modalHistory_.push_back(className);
    if (answers_.empty()) {
        throw ScriptError("the modal window \"" + className + "\" opened and no answer was scripted for it");
    }
    // The answer is taken off the queue before it runs, so a modal opened inside it takes the next
    // answer rather than this one.
    const ModalAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(window);
}

std::optional<std::filesystem::path> HeadlessFrontEnd::ChooseFile(WindowImplBase& owner,
                                                                  const FileDialogRequest& request) {
    // As with modals, the request is recorded even when no answer is left.
    fileDialogHistory_.push_back(request);
    if (fileAnswers_.empty()) {
        throw ScriptError("a file dialog of \"" + std::string(owner.GetWindowClassName()) +
                          "\" opened and no answer was scripted for it");
    }
    const FileDialogAnswer answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    return answer(request);
}

// May be called from the base destructor of the window: only non-virtual members are used.
void HeadlessFrontEnd::WindowDestroyed(WindowImplBase& window) {
    Track(windows_, &window, false);
    // Clears the foreground window only when it is the window going away.
    foreground_ = foreground_ == &window ? nullptr : foreground_;
    std::erase_if(changes_, [&](const ControlChangeRecord& record) { return record.control->Host() == nullptr ||
                                                                             &record.control->Host()->Window() == &window; });
}

void HeadlessFrontEnd::ControlAdded(WindowImplBase& /*window*/, Control& /*control*/) {}

void HeadlessFrontEnd::ControlRemoving(WindowImplBase& /*window*/, Control& control) {
    // The whole removed subtree is walked, so change records of its nested controls are dropped
    // too, not just the top control's.
    control.ForEachInTree([this](Control& leaving) {
        std::erase_if(changes_, [&](const ControlChangeRecord& record) { return record.control == &leaving; });
    });
}

void HeadlessFrontEnd::ControlChanged(WindowImplBase& /*window*/, Control& control, ControlChange change) {
    // Every report is appended in order; repeated changes of one control are all kept.
    changes_.push_back({&control, change});
}

void HeadlessFrontEnd::LayoutInvalidated(WindowImplBase& /*window*/) {}

// A menu stays listed while IsOpen holds; any report while it is open moves it to the end, where
// OpenMenu reads it.
void HeadlessFrontEnd::MenuChanged(MenuWindow& menu) { Track(menus_, &menu, menu.IsOpen()); }

void HeadlessFrontEnd::TrayIconChanged(TrayIcon& icon) { Track(trayIcons_, &icon, icon.IsShown()); }

}  // namespace orvex::toolkit::headless
