#include "toolkit/qt/ControlView.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

#include "toolkit/AccessibleNames.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/UserInput.h"
#include "toolkit/qt/ProgramChange.h"
#include "toolkit/qt/QtConversions.h"
#include "toolkit/qt/WindowView.h"

namespace orvex::toolkit::qt {
namespace {

// Focus that comes and goes with the window's activation or a popup (a combo's list) is no
// move of the user between controls.
bool MovesBetweenControls(const QFocusEvent& event) {
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

// A press of the pointer gives the focus to what lies under it; everything else is the keyboard's
// (Tab, Shift+Tab, a shortcut).
FocusMove MoveOf(const QFocusEvent& event) {
    return event.reason() == Qt::MouseFocusReason ? FocusMove::Pointer : FocusMove::Keyboard;
}

}  // namespace

ControlView::ControlView(Control& control, QWidget& widget, WindowView& window)
    : QObject(&widget), control_(&control), widget_(widget), window_(&window) {
    widget_.setProperty("orvexKind", ToQString(KindName(control.Kind())));
    widget_.setObjectName(ToQString(control.Name()));
    widget_.setFocusPolicy(control.IsFocusable() ? Qt::StrongFocus : Qt::NoFocus);
    widget_.installEventFilter(this);
}

void ControlView::ShowAll() {
    for (const ControlChange change : {ControlChange::Text, ControlChange::Enabled, ControlChange::Appearance,
                                       ControlChange::State, ControlChange::Visibility}) {
        Show(change);
    }
}

void ControlView::Show(ControlChange change) {
    if (control_ == nullptr) {
        return;
    }
    const ProgramChange::Scope scope(window_->Changes());
    const QSignalBlocker blocker(widget_);
    switch (change) {
    case ControlChange::Text:
        ShowText();
        ShowAccessibleTexts();
        break;
    case ControlChange::Visibility:
        // Hiding shows at once; showing waits for the layout pass, which knows where.
        if (!control_->IsVisible()) {
            widget_.hide();
        }
        window_->ScheduleLayout();
        break;
    case ControlChange::Enabled:
        widget_.setEnabled(control_->IsEnabled());
        break;
    case ControlChange::Appearance:
        ShowAppearance();
        break;
    case ControlChange::State:
        ShowState();
        break;
    }
}

void ControlView::Place(const QRect& rect, bool displayed) {
    if (widget_.geometry() != rect) {
        widget_.setGeometry(rect);
    }
    widget_.setVisible(displayed);
}

void ControlView::Detach() {
    control_ = nullptr;
    window_ = nullptr;
    widget_.hide();
    widget_.deleteLater();
}

// What a screen reader calls the control and how it describes it (the hint), and the tooltip,
// which may be the hint.
void ControlView::ShowAccessibleTexts() {
    widget_.setAccessibleName(ToQString(AccessibleName(*control_, control_->Host()->Resources())));
    widget_.setAccessibleDescription(HintText());
    ShowTooltip();
}

// The control's own tooltip, else its hint.
void ControlView::ShowTooltip() {
    widget_.setToolTip(control_->Tooltip().empty() ? HintText() : ToQString(control_->Tooltip()));
}

QString ControlView::HintText() const {
    const std::string& key = control_->HintKey();
    return key.empty() ? QString() : ToQString(control_->Host()->Resources().Text(key));
}

const std::string& ControlView::ShownText() const { return control_->Host()->Resources().TextOf(*control_); }

void ControlView::Repolish() {
    // A widget Qt has not polished yet takes the property at its first polish.
    if (!widget_.testAttribute(Qt::WA_WState_Polished)) {
        return;
    }
    widget_.style()->unpolish(&widget_);
    widget_.style()->polish(&widget_);
    widget_.update();
}

bool ControlView::Accepting() const { return control_ != nullptr && !window_->Changes().Active(); }

void ControlView::ShowProgramState() {
    const ProgramChange::Scope scope(window_->Changes());
    const QSignalBlocker blocker(widget_);
    ShowState();
}

void ControlView::ShowAppearance() {
    const QString style = ToQString(control_->Style());
    if (widget_.property("orvexStyle").toString() != style) {
        widget_.setProperty("orvexStyle", style);
        Repolish();
    }
    ShowPainting();
    // A colour swatch is named by its colour.
    ShowAccessibleTexts();
}

// The control's own background colour and picture go into a style sheet of the widget alone,
// which takes precedence over the application's: its selector names this widget only, so the
// widgets of child controls keep their own looks.
void ControlView::ShowPainting() {
    const Argb color = control_->BackgroundColor();
    const std::string& image = control_->Image();
    QString declarations;
    if (color != 0) {
        declarations += ToQColor(color).name(QColor::HexArgb).prepend("background-color: ").append(';');
    }
    if (!image.empty()) {
        const QString path = ToQString(control_->Host()->Resources().PicturePathOf(image).generic_string());
        declarations += QStringLiteral("border-image: url(%1) 0 0 0 0 stretch stretch;").arg(path);
    }
    if (declarations.isEmpty()) {
        widget_.setStyleSheet({});
        return;
    }
    const QString token = QString::number(reinterpret_cast<quintptr>(this), 16);
    widget_.setProperty("orvexPaint", token);
    widget_.setStyleSheet(QStringLiteral("[orvexPaint=\"%1\"] { %2 }").arg(token, declarations));
}

bool ControlView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &widget_ || !Accepting()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Enter:
        window_->PointerMoved(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::Leave:
        window_->PointerMoved(QCursor::pos());
        break;
    case QEvent::FocusIn:
        if (const auto& focus = *static_cast<QFocusEvent*>(event); MovesBetweenControls(focus)) {
            ForwardFocusIn(MoveOf(focus));
        }
        break;
    case QEvent::FocusOut:
        if (MovesBetweenControls(*static_cast<QFocusEvent*>(event))) {
            ForwardFocusOut();
        }
        break;
    case QEvent::MouseButtonPress:
        // A press that reaches its widget after its button came up is dropped: a window ran
        // modally while the press moved the focus (a message box of the edit it left) and took
        // the release, which the widget would wait for, held down.
        return !QGuiApplication::mouseButtons().testFlag(static_cast<QMouseEvent*>(event)->button());
    default:
        break;
    }
    return false;
}

void ControlView::ForwardFocusIn(FocusMove move) {
    static_cast<void>(Forward([move](Control& control) { UserInput::Focus(control, move); }));
}

// The focus went to the widget of another control (which reports it), or away from every
// control of the window.
void ControlView::ForwardFocusOut() {
    if (window_->ControlOfWidget(QApplication::focusWidget()) == nullptr) {
        window_->ForwardFocusRemoved();
    }
}

}  // namespace orvex::toolkit::qt
