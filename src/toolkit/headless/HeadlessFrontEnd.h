#pragma once

// The front end of tests: nothing is drawn; it keeps track of what a screen would show (open
// windows, the foreground window, open menus, the tray icon), offers a configurable desktop,
// and answers modal windows with scripted handlers. The user's actions are ScriptedUser's.
//
//   HeadlessFrontEnd screen;                       // work area 1920 x 1040 at the origin
//   ScriptedUser user(screen);
//   screen.AnswerNextModal([&](WindowImplBase& box) { user.Click(box, "btn_ok"); });
//   user.Click(mainWindow, "ms_1_profile_delete_btn");   // opens a message box; OK is clicked
//
// An answer runs when its modal window starts, inside ShowModal, before the modal loop: it may
// read the dialog, act on it, and drive the event loop (timers and posted messages reach every
// window as in a real modal loop). The clicks that close the dialog take effect when the modal
// loop delivers the close message. A modal window that finds no answer left throws ScriptError,
// so a test never hangs on an unexpected dialog. File dialogs are answered the same way, with the
// file the scripted user chooses:
//
//   screen.AnswerNextFileDialog([&](const FileDialogRequest&) { return dir / "Game.pro"; });

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/FrontEnd.h"
#include "toolkit/ResourceManager.h"

namespace orvex::toolkit::headless {

// A scripted step that cannot be done: a control that is missing, of another kind or out of
// the user's reach, a modal window nobody answers.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeadlessFrontEnd final : public FrontEnd {
public:
    using ModalAnswer = std::function<void(WindowImplBase& window)>;
    // The file the user chooses in a file dialog; nothing to cancel it.
    using FileDialogAnswer = std::function<std::optional<std::filesystem::path>(const FileDialogRequest& request)>;

    struct ControlChangeRecord {
        Control* control;
        ControlChange change;
    };

    void SetDesktopWorkArea(const Rect& area) { workArea_ = area; }
    void SetPrimaryScreen(const Rect& screen) { primaryScreen_ = screen; }
    void SetCursorPosition(Point position) { cursor_ = position; }
    void SetNotificationArea(bool present) { notificationArea_ = present; }
    // Off by default: nothing but the scripted user reports the windows' keys.
    void SetDesktopHookSeesWindowInput(bool sees) { desktopHookSeesInput_ = sees; }

    // Queues the answer for the next modal window; answers are used in the order given.
    void AnswerNextModal(ModalAnswer answer) { answers_.push_back(std::move(answer)); }
    [[nodiscard]] std::size_t PendingAnswers() const { return answers_.size(); }
    // The class names of the modal windows started so far, in order.
    [[nodiscard]] const std::vector<std::string>& ModalHistory() const { return modalHistory_; }

    // Queues the answer for the next file dialog; answers are used in the order given, and a
    // file dialog that finds none throws ScriptError.
    void AnswerNextFileDialog(FileDialogAnswer answer) { fileAnswers_.push_back(std::move(answer)); }
    [[nodiscard]] std::size_t PendingFileDialogAnswers() const { return fileAnswers_.size(); }
    // The requests of the file dialogs run so far, in order.
    [[nodiscard]] const std::vector<FileDialogRequest>& FileDialogHistory() const { return fileDialogHistory_; }

    // The open windows, oldest first; the latest open window of a class, or null.
    [[nodiscard]] const std::vector<WindowImplBase*>& OpenWindows() const { return windows_; }
    [[nodiscard]] WindowImplBase* FindWindow(std::string_view className) const;
    // The window last asked to come to the foreground while open, or null.
    [[nodiscard]] WindowImplBase* ForegroundWindow() const { return foreground_; }

    // The open menu opened last, or null; the shown tray icon, or null.
    [[nodiscard]] MenuWindow* OpenMenu() const { return menus_.empty() ? nullptr : menus_.back(); }
    [[nodiscard]] TrayIcon* ShownTrayIcon() const { return trayIcons_.empty() ? nullptr : trayIcons_.back(); }
    // The colour scheme the windows show.
    [[nodiscard]] ColourScheme ShownColourScheme() const { return shownScheme_; }

    // The controls reported changed since the last ClearControlChanges, in order.
    [[nodiscard]] const std::vector<ControlChangeRecord>& ControlChanges() const { return changes_; }
    void ClearControlChanges() { changes_.clear(); }

    void WindowCreated(WindowImplBase& window) override;
    void WindowChanged(WindowImplBase& window, WindowChange change) override;
    void ModalStarted(WindowImplBase& window) override;
    void WindowDestroyed(WindowImplBase& window) override;
    void ControlAdded(WindowImplBase& window, Control& control) override;
    void ControlRemoving(WindowImplBase& window, Control& control) override;
    void ControlChanged(WindowImplBase& window, Control& control, ControlChange change) override;
    void LayoutInvalidated(WindowImplBase& window) override;
    void MenuChanged(MenuWindow& menu) override;
    void TrayIconChanged(TrayIcon& icon) override;
    void ColourSchemeChanged(const ResourceManager& resources) override { shownScheme_ = resources.GetColourScheme(); }
    [[nodiscard]] std::optional<std::filesystem::path> ChooseFile(WindowImplBase& owner,
                                                                  const FileDialogRequest& request) override;
    [[nodiscard]] Rect DesktopWorkArea() const override { return workArea_; }
    [[nodiscard]] Rect PrimaryScreen() const override { return primaryScreen_; }
    [[nodiscard]] Point CursorPosition() const override { return cursor_; }
    [[nodiscard]] bool HasNotificationArea() const override { return notificationArea_; }
    [[nodiscard]] bool DesktopHookSeesWindowInput() const override { return desktopHookSeesInput_; }

private:
    Rect workArea_{0, 0, 1920, 1040};
    Rect primaryScreen_{0, 0, 1920, 1080};
    Point cursor_{1800, 1020};
    bool notificationArea_ = true;
    bool desktopHookSeesInput_ = false;
    ColourScheme shownScheme_ = ColourScheme::Dark;
    std::deque<ModalAnswer> answers_;
    std::vector<std::string> modalHistory_;
    std::deque<FileDialogAnswer> fileAnswers_;
    std::vector<FileDialogRequest> fileDialogHistory_;
    std::vector<WindowImplBase*> windows_;
    WindowImplBase* foreground_ = nullptr;
    std::vector<MenuWindow*> menus_;
    std::vector<TrayIcon*> trayIcons_;
    std::vector<ControlChangeRecord> changes_;
};

}  // namespace orvex::toolkit::headless
