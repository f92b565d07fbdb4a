#pragma once

// How the toolkit's widgets appear to assistive technology (the accessibility bus), where Qt's
// own interfaces would say something else than the model means:
//
// - windows owned by another are dialogs, named by their title;
// - options of a group are radio buttons, other options and check boxes check boxes, and a check
//   box that opens a part of the window is a button that is expanded or collapsed;
// - combos are named by what they set, their value being the item chosen;
// - lists and their rows are lists and list items, a row reporting whether it is selected and
//   named by its texts;
// - a container with a name is a group of the controls inside it;
// - an open popup menu is a part of the window it belongs to (Qt leaves popups out of the tree).
//
// Every action offered to assistive technology takes the path of the pointer: pressing or
// toggling an option or check box clicks it, pressing a row clicks it. The click comes after
// the call returns, as Qt's own press of a button does, so that a dialog it opens never holds
// the caller's call.

class QMenu;
class QWidget;

namespace orvex::toolkit::qt {

// Makes Qt use these interfaces from now on; more calls change nothing.
void InstallAccessibleWidgets();

// Makes the popup menu a part of the top-level widget owner while it is open (nothing when
// owner is null).
void SetMenuOwner(QMenu& menu, QWidget* owner);

}  // namespace orvex::toolkit::qt
