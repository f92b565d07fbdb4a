/*
 * Mirrors one TrayIcon as a QSystemTrayIcon, setting its picture and tooltip in Show and
 * forwarding activations to the model as button-up clicks. The constructor shows the icon only
 * after its picture and tooltip are set.
 */
#include "toolkit/qt/TrayView.h"

#include <QIcon>

#include "toolkit/ResourceManager.h"
#include "toolkit/TrayIcon.h"
#include "toolkit/UserInput.h"
#include "toolkit/qt/QtConversions.h"

namespace orvex::toolkit::qt {

TrayView::TrayView(TrayIcon& icon, const ResourceManager& resources) : icon_(icon), resources_(resources) {
    QObject::connect(&trayIcon_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) { Forward(reason); });
    Show();
    trayIcon_.show();
}

void TrayView::Show() {
    // The icon's name is resolved to a file path through the resources, and the QIcon loads from
    // that path.
    trayIcon_.setIcon(QIcon(ToQString(resources_.PathOf(icon_.Icon()).string())));
    trayIcon_.setToolTip(ToQString(icon_.Tooltip()));
}

void TrayView::Forward(QSystemTrayIcon::ActivationReason reason) {
    // Other activations, such as a double or middle click, are dropped.
    if (reason == QSystemTrayIcon::Trigger) {
        UserInput::ClickTrayIcon(icon_, kLeftButtonUp);
    } else if (reason == QSystemTrayIcon::Context) {
        UserInput::ClickTrayIcon(icon_, kRightButtonUp);
    }
}

}  // namespace orvex::toolkit::qt
