#pragma once

#include <QWidget>

#include "toolkit/Control.h"

namespace orvex::toolkit::qt {

class ControlView;
class WindowView;

// Makes the widget of control's kind as a child of parent, with its view (owned by the widget):
//   Label QLabel            Button QPushButton        Option QRadioButton   CheckBox QCheckBox
//   Edit, RichEdit QLineEdit  Slider QSlider           Progress QProgressBar Combo QComboBox
//   ColorPalette ColorPaletteWidget                    ListRow QFrame with a QLabel for its text
//   Control and every container QFrame
// Rich edits hold one line of text here, as the program's rich edits (DPI values) do.
ControlView& MakeControlView(Control& control, QWidget& parent, WindowView& window);

}  // namespace orvex::toolkit::qt
