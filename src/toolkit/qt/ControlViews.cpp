#include "toolkit/qt/ControlViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>

#include "toolkit/Containers.h"
#include "toolkit/Controls.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/UserInput.h"
#include "toolkit/qt/ApplicationStyle.h"
#include "toolkit/qt/ColorPaletteWidget.h"
#include "toolkit/qt/ControlView.h"
#include "toolkit/qt/Look.h"
#include "toolkit/qt/QtConversions.h"
#include "toolkit/qt/WindowView.h"

namespace orvex::toolkit::qt {
namespace {

constexpr int kWheelPixelsPerNotch = 40;
constexpr int kAngleUnitsPerNotch = 120;
constexpr int kUnlimitedLineEdit = 32767;

// A view that knows its control and widget by their types.
template <class Model, class WidgetType>
class TypedView : public ControlView {
public:
    TypedView(Model& model, WidgetType& widget, WindowView& window)
        : ControlView(model, widget, window), model_(model), qtWidget_(widget) {}

protected:
    // Valid while the view is attached, the only time the view reads them.
    Model& model_;
    WidgetType& qtWidget_;
};

void ClickControl(Control& control) { UserInput::Click(control); }

// The wheel over a slider or combo that the user is not working with scrolls the page: the
// event goes on to the enclosing widgets instead of changing the value. True when passed on.
bool PassWheelOnUnlessFocused(const QWidget& widget, QEvent& event) {
    if (event.type() != QEvent::Wheel || widget.hasFocus()) {
        return false;
    }
    event.ignore();
    return true;
}

// Labels and buttons: their text; a button forwards its clicks.
template <class WidgetType>
class TextView final : public TypedView<Control, WidgetType> {
public:
    TextView(Control& control, WidgetType& widget, WindowView& window) : TypedView<Control, WidgetType>(control, widget, window) {
        if constexpr (std::is_base_of_v<QLabel, WidgetType>) {
            widget.setTextFormat(Qt::PlainText);
            widget.setWordWrap(true);
        } else {
            widget.setAutoDefault(false);
            QObject::connect(&widget, &QAbstractButton::clicked, this, [this] { this->Forward(ClickControl); });
        }
    }

private:
    void ShowText() override {
        if constexpr (std::is_base_of_v<QLabel, WidgetType>) {
            this->qtWidget_.setText(ToQString(this->ShownText()));
        } else {
            this->qtWidget_.setText(ToButtonText(this->ShownText()));
        }
    }
};

// A check mark the model sets: Qt's own toggling on a click is switched off, so a grouped
// option clicked again stays selected, as the model says. The whole rectangle of the control
// takes the click, not only the mark and the text.
template <class Base>
class ModelCheckedButton final : public Base {
public:
    explicit ModelCheckedButton(QWidget* parent) : Base(parent) { this->setAutoExclusive(false); }

protected:
    void nextCheckState() override {}
    [[nodiscard]] bool hitButton(const QPoint& position) const override { return this->rect().contains(position); }
};

// Options and check boxes.
template <class Model, class Base, bool (Model::*IsOn)() const>
class ToggleView final : public TypedView<Model, ModelCheckedButton<Base>> {
public:
    ToggleView(Model& model, ModelCheckedButton<Base>& widget, WindowView& window)
        : TypedView<Model, ModelCheckedButton<Base>>(model, widget, window) {
        widget.setCheckable(true);
        // For assistive technology (AccessibleWidgets.h).
        if constexpr (std::is_same_v<Model, Option>) {
            widget.setProperty("orvexGrouped", !model.Group().empty());
        } else {
            widget.setProperty("orvexExpands", model.Expands());
        }
        QObject::connect(&widget, &QAbstractButton::clicked, this, [this] { this->ForwardChange(ClickControl); });
    }

private:
    void ShowText() override { this->qtWidget_.setText(ToButtonText(this->ShownText())); }
    void ShowState() override { this->qtWidget_.setChecked((this->model_.*IsOn)()); }
};

// Edits. The caret the model keeps is shown when the program sets it or replaces the text;
// while the user types, the widget's own caret stays where the user put it. The widget takes
// no more typed characters than the model keeps, yet shows a longer text of the program whole.
class EditView final : public TypedView<Edit, QLineEdit> {
public:
    EditView(Edit& edit, QLineEdit& widget, WindowView& window) : TypedView(edit, widget, window) {
        // Every change of the text that is not the program's (typing, pasting, assistive
        // technology setting it) is the user's: the program's own come with signals blocked.
        QObject::connect(&widget, &QLineEdit::textChanged, this, [this](const QString& text) { ForwardTyping(text); });
        QObject::connect(&widget, &QLineEdit::returnPressed, this,
                         [this] { Forward([](Control& control) { UserInput::PressReturn(static_cast<Edit&>(control)); }); });
    }

private:
    void ShowText() override {
        const QString text = ToQString(ShownText());
        ShowLimit(text);
        if (qtWidget_.text() != text) {
            qtWidget_.setText(text);
            ShowSelection();
        }
    }

    void ShowState() override {
        ShowLimit(qtWidget_.text());
        if (!typing_) {
            ShowSelection();
        }
    }

    void ShowLimit(const QString& text) {
        const int limit = model_.MaxCharacters();
        qtWidget_.setMaxLength(limit > 0 ? std::max(limit, static_cast<int>(text.size())) : kUnlimitedLineEdit);
    }

    void ShowSelection() {
        const TextSelection selection = model_.Selection();
        const QString text = qtWidget_.text();
        const int start = Utf16Offset(text, selection.start);
        const int end = Utf16Offset(text, selection.end);
        if (start == end) {
            qtWidget_.setCursorPosition(start);
        } else {
            qtWidget_.setSelection(start, end - start);
        }
    }

    // The model may keep less than was typed (its limit counts characters, Qt's UTF-16 units).
    void ForwardTyping(const QString& text) {
        const std::string typed = ToUtf8String(text);
        if (Forward([this, &typed](Control& control) {
                typing_ = true;
                UserInput::TypeText(static_cast<Edit&>(control), typed);
            })) {
            typing_ = false;
            Show(ControlChange::Text);
        }
    }

    bool typing_ = false;
};

// Sliders and progress bars: range and value.
template <class WidgetType>
class RangeView final : public TypedView<RangeControl, WidgetType> {
public:
    RangeView(RangeControl& range, WidgetType& widget, WindowView& window)
        : TypedView<RangeControl, WidgetType>(range, widget, window) {
        if constexpr (std::is_base_of_v<QSlider, WidgetType>) {
            QObject::connect(&widget, &QSlider::valueChanged, this, [this](int value) {
                this->ForwardChange([value](Control& control) { UserInput::DragSlider(static_cast<Slider&>(control), value); });
            });
        } else {
            widget.setTextVisible(false);
        }
    }

    // A slider taller than wide stands upright.
    void Place(const QRect& rect, bool displayed) override {
        if constexpr (std::is_base_of_v<QSlider, WidgetType>) {
            this->qtWidget_.setOrientation(rect.height() > rect.width() ? Qt::Vertical : Qt::Horizontal);
        }
        ControlView::Place(rect, displayed);
    }

private:
    void ShowState() override {
        this->qtWidget_.setRange(this->model_.Minimum(), this->model_.Maximum());
        this->qtWidget_.setValue(this->model_.Value());
        if constexpr (std::is_base_of_v<QSlider, WidgetType>) {
            this->qtWidget_.setPageStep(std::max(1, (this->model_.Maximum() - this->model_.Minimum()) / 10));
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if constexpr (std::is_base_of_v<QSlider, WidgetType>) {
            return PassWheelOnUnlessFocused(this->qtWidget_, *event) || ControlView::eventFilter(watched, event);
        } else {
            return ControlView::eventFilter(watched, event);
        }
    }
};

// A combo whose drop-down arrow is a chevron drawn over its style-sheet look (a style sheet
// draws either its own picture there or a native button, neither fitting the look).
class ChevronComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        QPainter painter(this);
        const look::Colours& colours = CurrentColours();
        look::DrawChevron(painter, QRectF(arrow).adjusted(3, 3, -3, -3), look::Pointing::Down,
                          isEnabled() ? colours.muted : colours.disabled);
    }
};

class ComboView final : public TypedView<Combo, QComboBox> {
public:
    ComboView(Combo& combo, QComboBox& widget, WindowView& window) : TypedView(combo, widget, window) {
        QObject::connect(&widget, &QComboBox::activated, this, [this](int index) {
            ForwardChange([index](Control& control) { UserInput::PickItem(static_cast<Combo&>(control), index); });
        });
    }

private:
    void ShowText() override { ShowItems(); }
    void ShowState() override { ShowItems(); }

    void ShowItems() {
        QStringList texts;
        for (int index = 0; index < model_.ItemCount(); ++index) {
            texts.append(ToQString(model_.Host()->Resources().TextOf(model_.Item(index))));
        }
        bool same = qtWidget_.count() == texts.size();
        for (int index = 0; same && index < qtWidget_.count(); ++index) {
            same = qtWidget_.itemText(index) == texts[index];
        }
        if (!same) {
            qtWidget_.clear();
            qtWidget_.addItems(texts);
        }
        qtWidget_.setCurrentIndex(model_.SelectedIndex());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        return PassWheelOnUnlessFocused(qtWidget_, *event) || ControlView::eventFilter(watched, event);
    }
};

class PaletteView final : public TypedView<ColorPalette, ColorPaletteWidget> {
public:
    PaletteView(ColorPalette& palette, ColorPaletteWidget& widget, WindowView& window) : TypedView(palette, widget, window) {
        widget.SetPickHandler([this](const QColor& color) {
            ForwardChange([&color](Control& control) { UserInput::PickColour(static_cast<ColorPalette&>(control), ToArgb(color)); });
        });
    }

private:
    void ShowState() override { qtWidget_.SetColor(ToQColor(model_.SelectedColor())); }
};

// A plain control: a frame showing its background.
class FrameView final : public TypedView<Control, QFrame> {
public:
    using TypedView::TypedView;
};

// Containers: the wheel scrolls the innermost one whose content moves, and a thin bar shows
// where the visible part lies when the content is taller than the container.
class ContainerView : public TypedView<Container, QFrame> {
public:
    ContainerView(Container& container, QFrame& widget, WindowView& window) : TypedView(container, widget, window) {}

    void Place(const QRect& rect, bool displayed) override {
        ControlView::Place(rect, displayed);
        ShowScrollBar(rect.size());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto& wheel = *static_cast<QWheelEvent*>(event);
            const int pixels = wheel.pixelDelta().y() != 0 ? -wheel.pixelDelta().y()
                                                           : -wheel.angleDelta().y() * kWheelPixelsPerNotch / kAngleUnitsPerNotch;
            bool moved = false;
            Forward([pixels, &moved](Control& control) { moved = UserInput::Scroll(static_cast<Container&>(control), pixels); });
            if (moved) {
                wheel.accept();
                return true;
            }
            return false;
        }
        return ControlView::eventFilter(watched, event);
    }

private:
    void ShowScrollBar(const QSize& size) {
        const int range = model_.ScrollRange();
        if (range <= 0 || size.height() <= 0) {
            if (scrollBar_ != nullptr) {
                scrollBar_->hide();
            }
            return;
        }
        if (scrollBar_ == nullptr) {
            scrollBar_ = new QFrame(&qtWidget_);
            scrollBar_->setProperty("orvexKind", QStringLiteral("ScrollIndicator"));
            scrollBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        constexpr int kWidth = 4;
        constexpr int kMinimumLength = 16;
        const int length = std::max(kMinimumLength, size.height() * size.height() / (size.height() + range));
        const int top = (size.height() - length) * model_.ScrollPosition() / range;
        scrollBar_->setGeometry(size.width() - kWidth - 1, top, kWidth, length);
        scrollBar_->raise();
        scrollBar_->show();
    }

    QFrame* scrollBar_ = nullptr;
};

// The list key that a key press stands for: arrows, Page Up and Down, Home and End, alone or
// from the keypad with Num Lock off.
std::optional<ListKey> ListKeyOf(const QKeyEvent& event) {
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return std::nullopt;
    }
    switch (event.key()) {
    case Qt::Key_Up:
        return ListKey::Up;
    case Qt::Key_Down:
        return ListKey::Down;
    case Qt::Key_PageUp:
        return ListKey::PageUp;
    case Qt::Key_PageDown:
        return ListKey::PageDown;
    case Qt::Key_Home:
        return ListKey::Home;
    case Qt::Key_End:
        return ListKey::End;
    default:
        return std::nullopt;
    }
}

// A list's selection shows on its rows; the keys of a list move the selection.
class ListView final : public ContainerView {
public:
    ListView(List& list, QFrame& widget, WindowView& window) : ContainerView(list, widget, window), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            if (const std::optional<ListKey> key = ListKeyOf(*static_cast<QKeyEvent*>(event))) {
                Forward([key](Control& control) { UserInput::PressListKey(static_cast<List&>(control), *key); });
                return true;
            }
        }
        return ContainerView::eventFilter(watched, event);
    }

private:
    void ShowState() override {
        for (int index = 0; index < list_.RowCount(); ++index) {
            if (ControlView* row = Window().ViewOf(*list_.Row(index))) {
                row->Show(ControlChange::State);
            }
        }
    }

    List& list_;
};

// A row: its own text (text rows) under the controls of its template, the selection, and a
// press anywhere on it outside its own buttons picks it.
class RowView final : public TypedView<ListRow, QFrame> {
public:
    RowView(ListRow& row, QFrame& widget, WindowView& window) : TypedView(row, widget, window), text_(*new QLabel(&widget)) {
        text_.setProperty("orvexKind", QStringLiteral("RowText"));
        text_.setTextFormat(Qt::PlainText);
        text_.setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void Place(const QRect& rect, bool displayed) override {
        ControlView::Place(rect, displayed);
        text_.setGeometry(0, 0, rect.width(), rect.height());
    }

private:
    void ShowText() override {
        text_.setText(ToQString(ShownText()));
        text_.setVisible(!text_.text().isEmpty());
    }

    void ShowState() override {
        const auto* list = dynamic_cast<const List*>(model_.Parent());
        const bool selected = list != nullptr && list->SelectedIndex() >= 0 && list->Row(list->SelectedIndex()) == &model_;
        if (qtWidget_.property("orvexSelected").toBool() != selected) {
            qtWidget_.setProperty("orvexSelected", selected);
            Repolish();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Forward(ClickControl);
            return true;
        }
        return ControlView::eventFilter(watched, event);
    }

    QLabel& text_;
};

template <class View, class WidgetType, class Model>
ControlView& Make(Model& model, QWidget& parent, WindowView& window) {
    return *new View(model, *new WidgetType(&parent), window);
}

}  // namespace

ControlView& MakeControlView(Control& control, QWidget& parent, WindowView& window) {
    switch (control.Kind()) {
    case ControlKind::Label:
        return Make<TextView<QLabel>, QLabel>(control, parent, window);
    case ControlKind::Button:
        return Make<TextView<QPushButton>, QPushButton>(control, parent, window);
    case ControlKind::Option:
        return Make<ToggleView<Option, QRadioButton, &Option::IsSelected>, ModelCheckedButton<QRadioButton>>(
            static_cast<Option&>(control), parent, window);
    case ControlKind::CheckBox:
        return Make<ToggleView<CheckBox, QCheckBox, &CheckBox::IsChecked>, ModelCheckedButton<QCheckBox>>(
            static_cast<CheckBox&>(control), parent, window);
    case ControlKind::Edit:
    case ControlKind::RichEdit:
        return Make<EditView, QLineEdit>(static_cast<Edit&>(control), parent, window);
    case ControlKind::Slider:
        return Make<RangeView<QSlider>, QSlider>(static_cast<RangeControl&>(control), parent, window);
    case ControlKind::ProgressBar:
        return Make<RangeView<QProgressBar>, QProgressBar>(static_cast<RangeControl&>(control), parent, window);
    case ControlKind::Combo:
        return Make<ComboView, ChevronComboBox>(static_cast<Combo&>(control), parent, window);
    case ControlKind::ColorPalette:
        return Make<PaletteView, ColorPaletteWidget>(static_cast<ColorPalette&>(control), parent, window);
    case ControlKind::List:
        return Make<ListView, QFrame>(static_cast<List&>(control), parent, window);
    case ControlKind::ListRow:
        return Make<RowView, QFrame>(static_cast<ListRow&>(control), parent, window);
    case ControlKind::Container:
    case ControlKind::VerticalLayout:
    case ControlKind::HorizontalLayout:
    case ControlKind::TabLayout:
        return Make<ContainerView, QFrame>(static_cast<Container&>(control), parent, window);
    case ControlKind::Control:
        break;
    }
    return Make<FrameView, QFrame>(control, parent, window);
}

}  // namespace orvex::toolkit::qt
