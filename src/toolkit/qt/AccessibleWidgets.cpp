/*
 * Supplies Qt's accessibility layer with interfaces for the toolkit's widgets through one factory,
 * AccessibleOf, which InstallAccessibleWidgets registers. The factory reads the orvexKind,
 * orvexGrouped and orvexExpands properties of each widget and picks a QAccessibleWidget subclass,
 * or returns null to leave the widget to Qt's default. The subclasses correct a role, state or
 * name, and route their click actions through Later, so the click runs on a later turn of the
 * event loop. WindowAccessible adds to a window's children the visible popup menus whose
 * orvexMenuOwner property, set by SetMenuOwner, points at it.
 */
#include "toolkit/qt/AccessibleWidgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QList>
#include <QMenu>
#include <QVariant>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "toolkit/qt/WindowWidget.h"

namespace orvex::toolkit::qt {
namespace {

// The accessible actions that stand for a click.
bool IsClick(const QString& action) {
    return action == QAccessibleActionInterface::pressAction() || action == QAccessibleActionInterface::toggleAction();
}

// Runs act on widget once the event loop runs again, unless the widget went meanwhile.
template <class Act>
void Later(QWidget& widget, Act act) {
    // The QPointer becomes null if the widget is destroyed before the queued call runs, so act
    // never reaches a deleted widget; a widget disabled meanwhile is skipped, as a real click on
    // it would be.
    QMetaObject::invokeMethod(&widget, [target = QPointer<QWidget>(&widget), act] {
        if (target != nullptr && target->isEnabled()) {
            act(*target);
        }
    }, Qt::QueuedConnection);
}

// A press and release of the left button in the middle of widget, as the pointer gives them.
void ClickWithPointer(QWidget& widget) {
    // QRectF keeps the half pixel: a 100 by 20 widget is pressed at (50, 10).
    const QPointF centre = QRectF(widget.rect()).center();
    const QPointF global = widget.mapToGlobal(centre);
    // Sent at once rather than posted, so the row handles both events before this returns; the
    // release reports no button still held.
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

// Options and check boxes, whose check mark the model sets: Qt's own toggle would set the mark
// without the click that tells the model.
class ToggleAccessible final : public QAccessibleWidget {
public:
    ToggleAccessible(QAbstractButton& button, QAccessible::Role role) : QAccessibleWidget(&button, role) {}

    // The check mark is reported in the form the role needs: for the Button role as expanded or
    // collapsed, for the other roles as checkable and checked.
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const bool on = static_cast<const QAbstractButton*>(widget())->isChecked();
        if (role() == QAccessible::Button) {
            state.expandable = true;
            state.expanded = on;
            state.collapsed = !on;
        } else {
            state.checkable = true;
            state.checked = on;
        }
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (IsClick(action)) {
            Later(*widget(), [](QWidget& button) { static_cast<QAbstractButton&>(button).click(); });
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

// A combo: named by what it sets, its value the item shown; its list is its child.
class ComboAccessible final : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox& combo) : QAccessibleWidget(&combo, QAccessible::ComboBox) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        // Only the Value text is replaced, by the current item's text; the name and every other
        // text still come from the base class.
        return kind == QAccessible::Value ? Combo().currentText() : QAccessibleWidget::text(kind);
    }

    // One child, the popup list view, present even while the list is closed; child and
    // indexOfChild agree on index 0 for it and for nothing else.
    [[nodiscard]] int childCount() const override { return 1; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo().view()) : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == Combo().view() ? 0 : -1;
    }

    [[nodiscard]] QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            Later(*widget(), [](QWidget& combo) { static_cast<QComboBox&>(combo).showPopup(); });
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    [[nodiscard]] QComboBox& Combo() const { return *static_cast<QComboBox*>(widget()); }
};

// A row of a list: selectable, named by its text or, for a row built from a template, by the
// texts of its labels.
class RowAccessible final : public QAccessibleWidget {
public:
    explicit RowAccessible(QWidget& row) : QAccessibleWidget(&row, QAccessible::ListItem) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        // An accessible name the view set wins; only a Name query on a row without one falls back
        // to its labels.
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty()) {
            return QAccessibleWidget::text(kind);
        }
        QStringList texts;
        // findChildren searches nested widgets too, so labels inside a template row count; hidden
        // and empty labels are left out, e.g. visible labels "Alpha" and "3 items" give "Alpha, 3
        // items".
        for (const QLabel* label : widget()->findChildren<QLabel*>()) {
            if (!label->isHidden() && !label->text().isEmpty()) {
                texts.append(label->text());
            }
        }
        return texts.join(QStringLiteral(", "));
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Read from the orvexSelected property on the row; a row without that property reads as
        // not selected.
        state.selected = widget()->property("orvexSelected").toBool();
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // A row is clicked with pointer events rather than a method call, so the press goes
            // through the same mouse handling as a user's click.
            Later(*widget(), ClickWithPointer);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

// A container: a group of the controls inside it when it has a name, else a filler.
class ContainerAccessible final : public QAccessibleWidget {
public:
    explicit ContainerAccessible(QWidget& container) : QAccessibleWidget(&container, QAccessible::Grouping) {}

    [[nodiscard]] QAccessible::Role role() const override {
        return widget()->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Grouping;
    }
};

constexpr const char* kMenuOwner = "orvexMenuOwner";

// A window of the program, named by its title: a dialog when another window owns it and it
// takes the keyboard (an indicator such as the DPI popup does not). Its open popup menus are
// parts of it after its widgets.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(WindowWidget& window) : QAccessibleWidget(&window, QAccessible::Window) {}

    [[nodiscard]] QAccessible::Role role() const override {
        // A parent widget makes the window owned; an owned window with
        // Qt::WindowDoesNotAcceptFocus still stays a plain window.
        const bool dialog = widget()->parentWidget() != nullptr && !widget()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
        return dialog ? QAccessible::Dialog : QAccessible::Window;
    }

    [[nodiscard]] int childCount() const override {
        // Menus are numbered after the widget children: with 5 widgets and 2 open menus, indexes 5
        // and 6 are the menus in topLevelWidgets order, and child and indexOfChild use this same
        // numbering.
        return QAccessibleWidget::childCount() + static_cast<int>(OpenMenus().size());
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets) {
            return QAccessibleWidget::child(index);
        }
        const QList<QMenu*> menus = OpenMenus();
        return index - widgets < menus.size() ? QAccessible::queryAccessibleInterface(menus[index - widgets]) : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        const int index = QAccessibleWidget::indexOfChild(child);
        // The base class answers for its own children and for null; only a child it does not know
        // is looked for among the open menus.
        if (index >= 0 || child == nullptr) {
            return index;
        }
        // qobject_cast gives null for an object that is not a menu, and OpenMenus never holds
        // null, so such a child gets -1.
        const auto menu = OpenMenus().indexOf(qobject_cast<QMenu*>(child->object()));
        return menu < 0 ? -1 : QAccessibleWidget::childCount() + static_cast<int>(menu);
    }

private:
    [[nodiscard]] QList<QMenu*> OpenMenus() const {
        QList<QMenu*> menus;
        for (QWidget* topLevel : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(topLevel);
            // Scanned at each call, so a menu counts only while it is visible; a menu without the
            // property holds a null owner and matches no window.
            if (menu != nullptr && menu->isVisible() && menu->property(kMenuOwner).value<QObject*>() == widget()) {
                menus.append(menu);
            }
        }
        return menus;
    }
};

QAccessibleInterface* ToggleOf(QWidget& widget, QAccessible::Role role) {
    return new ToggleAccessible(static_cast<QAbstractButton&>(widget), role);
}

QAccessibleInterface* AccessibleOf(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    // Windows are recognised by type before orvexKind is read, so a WindowWidget always gets
    // WindowAccessible.
    if (auto* window = dynamic_cast<WindowWidget*>(widget)) {
        return new WindowAccessible(*window);
    }
    const QString kind = widget->property("orvexKind").toString();
    if (kind == QLatin1String("Option")) {
        return ToggleOf(*widget, widget->property("orvexGrouped").toBool() ? QAccessible::RadioButton : QAccessible::CheckBox);
    }
    if (kind == QLatin1String("CheckBox")) {
        return ToggleOf(*widget, widget->property("orvexExpands").toBool() ? QAccessible::Button : QAccessible::CheckBox);
    }
    if (kind == QLatin1String("Combo")) {
        return new ComboAccessible(*static_cast<QComboBox*>(widget));
    }
    if (kind == QLatin1String("List")) {
        return new QAccessibleWidget(widget, QAccessible::List);
    }
    if (kind == QLatin1String("ListRow")) {
        return new RowAccessible(*widget);
    }
    if (kind == QLatin1String("Container") || kind == QLatin1String("VerticalLayout") ||
        kind == QLatin1String("HorizontalLayout") || kind == QLatin1String("TabLayout")) {
        return new ContainerAccessible(*widget);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleWidgets() { QAccessible::installFactory(AccessibleOf); }

void SetMenuOwner(QMenu& menu, QWidget* owner) { menu.setProperty(kMenuOwner, QVariant::fromValue<QObject*>(owner)); }

}  // namespace orvex::toolkit::qt
