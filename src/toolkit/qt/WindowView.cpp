#include "toolkit/qt/WindowView.h"

#include <QElapsedTimer>
#include <QIcon>

#include <algorithm>
#include <iterator>
#include <span>
#include <unordered_set>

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

// The controls after control among its parent's children, in order (none for the root).
std::span<const std::unique_ptr<Control>> LaterSiblings(const Control& control) {
    if (control.Parent() == nullptr) {
        return {};
    }
    const auto& siblings = control.Parent()->Children();
    const auto self = std::find_if(siblings.begin(), siblings.end(),
                                   [&control](const std::unique_ptr<Control>& sibling) { return sibling.get() == &control; });
    return self == siblings.end() ? std::span<const std::unique_ptr<Control>>{} : std::span(std::next(self), siblings.end());
}

// Once a window shows, a layout pass spends about this long making widgets before it lets the
// event loop run again (Qt polishes each new widget against the style sheet, so a page coming
// into sight takes a few passes). The new widgets show together when the last one is made.
constexpr qint64 kWidgetMakingBudgetMs = 8;

// A row scrolled wholly out of its list is hidden rather than clipped away, so the rows of a
// long list get widgets only once they scroll into view. (Other containers keep the widgets of
// their hidden part: the keyboard's focus chain reaches them.)
bool ScrolledOutOfList(const Control& control, const Control& parent) {
    return parent.Kind() == ControlKind::List && LiesWhollyOutside(control.GetRect(), parent.GetRect());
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
    QObject::connect(&layoutTimer_, &QTimer::timeout, [this] { RunScheduledLayout(); });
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

// The widgets of new controls are made by the layout pass that first displays them.
void WindowView::AddControls(Control&) { ScheduleLayout(); }

ControlView& WindowView::AddView(Control& control, QWidget& parent) {
    const ProgramChange::Scope scope(programChange_);
    ControlView& view = MakeControlView(control, parent, *this);
    views_[&control] = &view;
    viewsByWidget_[&view.Widget()] = &view;
    StackInPlace(control, view.Widget());
    view.ShowAll();
    // Polished now rather than by the request Qt posts, so that the time goes to this pass's budget.
    view.Widget().ensurePolished();
    tabChainStale_ = tabChainStale_ || control.IsFocusable();
    return view;
}

// A new widget lies above its siblings; it goes under the widget of the first later sibling
// that has one, so overlapping controls keep the order of the tree.
void WindowView::StackInPlace(const Control& control, QWidget& widget) const {
    for (const std::unique_ptr<Control>& next : LaterSiblings(control)) {
        if (const ControlView* nextView = ViewOf(*next)) {
            widget.stackUnder(&nextView->Widget());
            return;
        }
    }
}

void WindowView::RemoveControls(Control& control) {
    const ProgramChange::Scope scope(programChange_);
    control.ForEachInTree([this](Control& each) {
        unrevealed_.erase(&each);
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
    case WindowChange::Focus:
        ShowFocus();
        break;
    case WindowChange::Foreground:
        Flush();
        if (topLevel_->isVisible()) {
            topLevel_->raise();
            topLevel_->activateWindow();
        }
        break;
    }
}

void WindowView::ShowPictures() {
    for (const auto& [control, view] : views_) {
        if (!control->Image().empty()) {
            view->Show(ControlChange::Appearance);
        }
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
    Layout(LayoutBudget::Whole);
    ShowVisibility();
}

void WindowView::ShowFocus() {
    const Control* focused = window_.FocusedControl();
    const ControlView* view = focused != nullptr ? ViewOf(*focused) : nullptr;
    focusPending_ = focused != nullptr && view == nullptr;
    if (!focusPending_) {
        (view != nullptr ? view->Widget() : *topLevel_).setFocus(Qt::OtherFocusReason);
    }
}

// QWidget::setTabOrder(a, b) moves b right after a in the chain; walking the tree in order
// leaves every focusable widget after the one before it.
void WindowView::OrderTabChain() {
    tabChainStale_ = false;
    QWidget* previous = nullptr;
    window_.Root().ForEachInTree([&](const Control& control) {
        const ControlView* view = control.IsFocusable() ? ViewOf(control) : nullptr;
        if (view == nullptr) {
            return;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, &view->Widget());
        }
        previous = &view->Widget();
    });
}

// The first layout of a window is made whole before it shows; later ones, once the window is on
// the screen, make new widgets a budget at a time.
void WindowView::RunScheduledLayout() {
    const ProgramChange::Scope scope(programChange_);
    if (Layout(topLevel_->isVisible() ? LayoutBudget::Limited : LayoutBudget::Whole) == LayoutOutcome::Unfinished) {
        ScheduleLayout();
    }
    ShowVisibility();
}

WindowView::LayoutOutcome WindowView::Layout(LayoutBudget budget) {
    window_.UpdateLayout();
    QElapsedTimer spent;
    spent.start();
    bool unfinished = false;
    std::unordered_set<const Control*> displayedControls;
    window_.Root().ForEachInTree([&](Control& control) {
        const Control* parent = control.Parent();
        ControlView* view = ViewOf(control);
        // The tree is visited parents first: a parent not displayed hides its subtree.
        if (parent != nullptr && !displayedControls.contains(parent)) {
            if (view != nullptr) {
                view->Widget().hide();
            }
            return;
        }
        const bool displayed = control.IsVisible() &&
                               (parent == nullptr || (parent->ShowsChild(control) && !ScrolledOutOfList(control, *parent)));
        if (view == nullptr) {
            if (!displayed) {
                return;
            }
            if (budget == LayoutBudget::Limited && spent.hasExpired(kWidgetMakingBudgetMs)) {
                unfinished = true;
                return;
            }
            view = &AddView(control, parent != nullptr ? ViewOf(*parent)->Widget() : *topLevel_);
            if (budget == LayoutBudget::Limited) {
                unrevealed_.insert(&control);
            }
        }
        if (displayed) {
            displayedControls.insert(&control);
        }
        const Point origin = parent != nullptr ? parent->GetRect().TopLeft() : Point{};
        view->Place(ToQRect(control.GetRect().Offset(-origin.x, -origin.y)), displayed && !unrevealed_.contains(&control));
    });
    if (unfinished) {
        return LayoutOutcome::Unfinished;
    }
    if (!unrevealed_.empty()) {
        // Every new widget is made: show them together.
        unrevealed_.clear();
        return Layout(LayoutBudget::Whole);
    }
    if (tabChainStale_) {
        OrderTabChain();
    }
    if (focusPending_) {
        ShowFocus();
    }
    return LayoutOutcome::Finished;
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
