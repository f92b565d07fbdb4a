/*
 * Builds a QMenu from a MenuWindow's items, pops it up at the model's position and turns Qt's
 * trigger and hide signals into UserInput calls. Each change the view applies for the model runs
 * inside a ProgramChange::Scope, and both signal handlers do nothing while one is active or once
 * the destructor has cleared menu_.
 */
#include "toolkit/qt/MenuView.h"

#include <QAction>
#include <QTimer>

#include "toolkit/MenuWindow.h"
#include "toolkit/Toolkit.h"
#include "toolkit/UserInput.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/qt/AccessibleWidgets.h"
#include "toolkit/qt/ProgramChange.h"
#include "toolkit/qt/QtConversions.h"

namespace orvex::toolkit::qt {

MenuView::MenuView(MenuWindow& menu, ProgramChange& programChange, QWidget* owner)
    : menu_(&menu), programChange_(programChange), popup_(new QMenu) {
    SetMenuOwner(*popup_, owner);
    // The popup is at least as wide as the model's rectangle; Qt may still widen it for long
    // items.
    popup_->setMinimumWidth(menu.GetRect().Width());
    AddItems(*popup_, menu.Items());
    // QMenu hides before it reports the chosen action: whether the menu was dismissed is known
    // only once the event loop runs again.
    QObject::connect(popup_, &QMenu::aboutToHide, this,
                     [this] { QTimer::singleShot(0, this, [this] { DismissUnlessChosen(); }); });
    Move();
}

MenuView::~MenuView() {
    // Clearing menu_ first makes any handler that fires during the hide below forward nothing.
    menu_ = nullptr;
    if (popup_ != nullptr) {
        // The scope marks the hide as the program's doing; the dismissal it schedules also finds
        // menu_ cleared.
        const ProgramChange::Scope scope(programChange_);
        popup_->hide();
        popup_->deleteLater();
    }
}

void MenuView::Move() {
    const ProgramChange::Scope scope(programChange_);
    const Point position = menu_->Position();
    popup_->popup({position.x, position.y});
}

void MenuView::AddItems(QMenu& menu, const std::vector<MenuItem>& items) {
    const ResourceManager& resources = menu_->Owner().GetToolkit().GetResources();
    for (const MenuItem& item : items) {
        // A hidden item is left out together with all its children.
        if (!item.visible) {
            continue;
        }
        const QString text = ToButtonText(resources.TextOf(item.text));
        // An item with children becomes a submenu; its own checked state and name are not used.
        if (!item.children.empty()) {
            QMenu* submenu = menu.addMenu(text);
            submenu->setEnabled(item.enabled);
            AddItems(*submenu, item.children);
            continue;
        }
        QAction* action = menu.addAction(text);
        action->setEnabled(item.enabled);
        // Only items whose checked holds a value get a check mark, ticked or not.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(*item.checked);
        }
        // The name is copied into the handler, so it does not depend on the items vector staying
        // alive.
        QObject::connect(action, &QAction::triggered, this, [this, name = item.name] {
            if (menu_ != nullptr && !programChange_.Active()) {
                UserInput::ChooseMenuItem(*menu_, name);
            }
        });
    }
}

void MenuView::DismissUnlessChosen() {
    // A model menu that is no longer open gets no dismissal, whatever closed it.
    if (menu_ != nullptr && !programChange_.Active() && menu_->IsOpen()) {
        UserInput::DismissMenu(*menu_);
    }
}

}  // namespace orvex::toolkit::qt
