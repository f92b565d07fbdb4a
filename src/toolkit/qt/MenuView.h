#pragma once

// MenuView: an open MenuWindow as a QMenu at the model's position, with a submenu for each
// item that holds items. A chosen item goes to the model through UserInput::ChooseMenuItem; a
// menu closed without a choice (a click elsewhere, Escape) through UserInput::DismissMenu.

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <vector>

namespace orvex::toolkit {
class MenuWindow;
struct MenuItem;
}  // namespace orvex::toolkit

namespace orvex::toolkit::qt {

class ProgramChange;

class MenuView final : public QObject {
public:
    // owner: the top-level widget of the menu's owner window, of which assistive technology
    // sees the menu as a part (null when it has none).
    MenuView(MenuWindow& menu, ProgramChange& programChange, QWidget* owner);
    // The menu closed or goes away: the popup is hidden now and freed by the event loop.
    ~MenuView() override;
    MenuView(const MenuView&) = delete;
    MenuView& operator=(const MenuView&) = delete;

    [[nodiscard]] QMenu& Popup() const { return *popup_; }
    // Shows the model's position.
    void Move();

private:
    void AddItems(QMenu& menu, const std::vector<MenuItem>& items);
    void DismissUnlessChosen();

    MenuWindow* menu_;
    ProgramChange& programChange_;
    QPointer<QMenu> popup_;
};

}  // namespace orvex::toolkit::qt
