#include "toolkit/qt/WindowView.h"

#include <QIcon>

#include "toolkit/Toolkit.h"
#include "toolkit/UserInput.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/qt/ControlViews.h"
#include "toolkit/qt/ProgramChange.h"
#include "toolkit/qt/QtConversions.h"

namespace orvex::toolkit::qt {
namespace {

// Skins draw their windows whole, title bar and buttons included, so no window has a frame of
// the window manager. A tool window has no task-bar entry; a topmost one (an indicator such as
// the DPI popup) stays above the others and never takes the keyboard.
Qt::WindowFlags FlagsOf(WindowStyle style, bool owned) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    flags |= style.toolWindow ? Qt::Tool : (owned ? Qt::Dialog : Qt::Window);
    if (style.topmost) {
        flags |= Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    }
    return flags;
}

// The control after control among its parent's children, or null.
const Control* NextSibling(const Control& control) {
    if (control.Parent() == nullptr) {
        return nullptr;
    }
    const auto& siblings = control.Parent()->Children();
    for (std::size_t at = 0; at + 1 < siblings.size(); ++at) {
        if (siblings[at].get() == &control) {
            return siblings[at + 1].get();
        }
    }
    return nullptr;
}

}  // namespace

WindowView::WindowView(WindowImplBase& window, QWidget* owner, ProgramChange& programChange)
    : window_(window), programChange_(programChange),
      topLevel_(new WindowWidget(window, programChange, owner, FlagsOf(window.Style(), owner != nullptr))) {
    const ProgramChange::Scope scope(programChange_);
    if (window.Style().topmost) {
        topLevel_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    layoutTimer_.setSingleShot(true);
    layoutTimer_.setInterval(0);
    QObject::connect(&layoutTimer_, &QTimer::timeout, [this] { Flush(); });
    AddControls(window.Root());
    for (const WindowChange change : {WindowChange::Geometry, WindowChange::Title, WindowChange::Icon}) {
        ShowWindow(change);
    }
    ScheduleLayout();
}

WindowView::~WindowView() {
    const ProgramChange::Scope scope(programChange_);
    layoutTimer_.stop();
    for (const auto& [control, view] : views_) {
        view->Detach();
    }
    if (topLevel_ != nullptr) {
        topLevel_->Detach();
        topLevel_->hide();
        topLevel_->deleteLater();
    }
}

ControlView* WindowView::ViewOf(const Control& control) const {
    const auto found = views_.find(&control);
    return found == views_.end() ? nullptr : found->second;
}

Control* WindowView::ControlOfWidget(const QWidget* widget) const {
    for (; widget != nullptr && !widget->isWindow(); widget = widget->parentWidget()) {
        if (const auto found = viewsByWidget_.find(widget); found != viewsByWidget_.end()) {
            return found->second->GetControl();
        }
    }
    return nullptr;
}

void WindowView::AddControls(Control& control) {
    const ProgramChange::Scope scope(programChange_);
    control.ForEachInTree([this](Control& each) {
        const ControlView* parentView = each.Parent() != nullptr ? ViewOf(*each.Parent()) : nullptr;
        AddView(each, parentView != nullptr ? parentView->Widget() : *topLevel_);
    });
    const Control* next = NextSibling(control);
    if (const ControlView* nextView = next != nullptr ? ViewOf(*next) : nullptr) {
        ViewOf(control)->Widget().stackUnder(&nextView->Widget());
    }
    ScheduleLayout();
}

void WindowView::AddView(Control& control, QWidget& parent) {
    ControlView& view = MakeControlView(control, parent, *this);
    views_[&control] = &view;
    viewsByWidget_[&view.Widget()] = &view;
    view.ShowAll();
}

void WindowView::RemoveControls(Control& control) {
    const ProgramChange::Scope scope(programChange_);
    control.ForEachInTree([this](Control& each) {
        if (const auto found = views_.find(&each); found != views_.end()) {
            viewsByWidget_.erase(&found->second->Widget());
            found->second->Detach();
            views_.erase(found);
        }
    });
}

void WindowView::ShowControl(Control& control, ControlChange change) {
    if (ControlView* view = ViewOf(control)) {
        view->Show(change);
    }
}

void WindowView::ShowWindow(WindowChange change) {
    const ProgramChange::Scope scope(programChange_);
    switch (change) {
    case WindowChange::Visibility:
    case WindowChange::Minimized:
        if (!window_.IsVisible()) {
            topLevel_->hide();
        }
        ScheduleLayout();  // showing waits for the layout
        break;
    case WindowChange::Geometry:
        if (const QRect rect = ToQRect(window_.WindowRect()); topLevel_->geometry() != rect) {
            topLevel_->setGeometry(rect);
        }
        break;
    case WindowChange::Title:
        topLevel_->setWindowTitle(ToQString(window_.Title()));
        break;
    case WindowChange::Icon: {
        const std::string& icon = window_.Icon();
        const ResourceManager& resources = window_.GetToolkit().GetResources();
        topLevel_->setWindowIcon(icon.empty() ? QIcon() : QIcon(ToQString(resources.PathOf(icon).string())));
        break;
    }
    case WindowChange::Foreground:
        Flush();
        if (topLevel_->isVisible()) {
            topLevel_->raise();
            topLevel_->activateWindow();
        }
        break;
    }
}

// A window shown before it runs modally is shown again: Qt takes the modality at showing.
void WindowView::BeginModal() {
    const ProgramChange::Scope scope(programChange_);
    const bool shown = topLevel_->isVisible();
    if (shown) {
        topLevel_->hide();
    }
    topLevel_->setWindowModality(window_.Owner() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    if (shown) {
        topLevel_->show();
    }
}

void WindowView::ScheduleLayout() {
    if (!layoutTimer_.isActive()) {
        layoutTimer_.start();
    }
}

void WindowView::Flush() {
    layoutTimer_.stop();
    const ProgramChange::Scope scope(programChange_);
    Layout();
    ShowVisibility();
}

void WindowView::Layout() {
    window_.UpdateLayout();
    window_.Root().ForEachInTree([this](Control& control) {
        ControlView* view = ViewOf(control);
        if (view == nullptr) {
            return;
        }
        const Control* parent = control.Parent();
        const Point origin = parent != nullptr ? parent->GetRect().TopLeft() : Point{};
        const bool displayed = control.IsVisible() && (parent == nullptr || parent->ShowsChild(control));
        view->Place(ToQRect(control.GetRect().Offset(-origin.x, -origin.y)), displayed);
    });
}

void WindowView::ShowVisibility() {
    if (!window_.IsVisible()) {
        topLevel_->hide();
    } else if (window_.IsMinimized()) {
        if (!topLevel_->isMinimized()) {
            topLevel_->showMinimized();
        }
    } else if (!topLevel_->isVisible() || topLevel_->isMinimized()) {
        topLevel_->showNormal();
    }
}

void WindowView::PointerMoved(const QPoint& globalPosition) {
    if (programChange_.Active()) {
        return;
    }
    const QPoint local = topLevel_->mapFromGlobal(globalPosition);
    Control* control = topLevel_->rect().contains(local) ? ControlOfWidget(topLevel_->childAt(local)) : nullptr;
    if (control == window_.HoveredControl()) {
        return;
    }
    if (control != nullptr) {
        UserInput::Hover(*control);
    } else {
        UserInput::LeavePointer(window_);
    }
}

void WindowView::ForwardFocusRemoved() {
    if (!programChange_.Active()) {
        UserInput::RemoveFocus(window_);
    }
}

}  // namespace orvex::toolkit::qt
