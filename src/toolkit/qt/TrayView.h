#pragma once

// TrayView: a shown TrayIcon as a QSystemTrayIcon. A left click reaches the model as
// kLeftButtonUp, a right click (the context request) as kRightButtonUp; the program opens its
// own menu for it. Only made where the desktop has a notification area.

#include <QObject>
#include <QSystemTrayIcon>

namespace orvex::toolkit {
class ResourceManager;
class TrayIcon;
}  // namespace orvex::toolkit

namespace orvex::toolkit::qt {

class TrayView final : public QObject {
public:
    TrayView(TrayIcon& icon, const ResourceManager& resources);
    TrayView(const TrayView&) = delete;
    TrayView& operator=(const TrayView&) = delete;

    // Shows the model's icon and tooltip.
    void Show();

private:
    void Forward(QSystemTrayIcon::ActivationReason reason);

    TrayIcon& icon_;
    const ResourceManager& resources_;
    QSystemTrayIcon trayIcon_;
};

}  // namespace orvex::toolkit::qt
