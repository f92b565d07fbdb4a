/*
 * Implements the control tree's shared behaviour: property setters, visibility and enabled checks,
 * and child adoption and release. Every setter changes state only when the value differs, then
 * tells the window through Changed (front end) or InvalidateLayout (layout), or both. Each message
 * to the window goes through host_ and is dropped while the control belongs to no window.
 * AdoptChild and ReleaseChild keep parent_, host_ and the host's add and remove callbacks
 * consistent for whole subtrees.
 */
#include "toolkit/Control.h"

#include <array>
#include <utility>

namespace orvex::toolkit {

std::string_view KindName(ControlKind kind) {
    // Indexed by the enum value, so the order must follow ControlKind. at() throws
    // std::out_of_range for a value past the table.
    static constexpr std::array<std::string_view, 17> kNames = {
        "Control",   "Label",          "Button",           "Option",    "CheckBox", "Edit",
        "RichEdit",  "Slider",         "Progress",         "Combo",     "ColorPalette",
        "Container", "VerticalLayout", "HorizontalLayout", "TabLayout", "List",     "ListRow",
    };
    return kNames.at(static_cast<std::size_t>(kind));
}

Control::Control(ControlKind kind) : kind_(kind) {}

Control::~Control() = default;

void Control::SetText(std::string text) {
    // Equal text is ignored, so repeated sets do not flood the front end with change reports.
    if (text_.text != text) {
        text_.text = std::move(text);
        Changed(ControlChange::Text);
    }
}

void Control::SetResourceText(bool resourceText) {
    if (text_.resourceText != resourceText) {
        text_.resourceText = resourceText;
        Changed(ControlChange::Text);
    }
}

void Control::SetVisible(bool visible) {
    if (visible_ != visible) {
        visible_ = visible;
        Changed(ControlChange::Visibility);
        // Visibility also affects layout, because hidden children take no space in a stack.
        InvalidateLayout();
    }
}

bool Control::IsDisplayed() const {
    for (const Control* control = this; control != nullptr; control = control->parent_) {
        // A control is not displayed when it or any ancestor is hidden, or when a parent such as a
        // tab layout does not show it.
        if (!control->visible_ || (control->parent_ != nullptr && !control->parent_->ShowsChild(*control))) {
            return false;
        }
    }
    return true;
}

void Control::SetEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        Changed(ControlChange::Enabled);
    }
}

bool Control::CanTakeInput() const {
    for (const Control* control = this; control != nullptr; control = control->parent_) {
        if (!control->enabled_) {
            return false;
        }
    }
    // The enabled walk comes first; displayed status is checked only if the whole chain is
    // enabled.
    return IsDisplayed();
}

void Control::SetBackgroundColor(Argb color) {
    if (backgroundColor_ != color) {
        backgroundColor_ = color;
        Changed(ControlChange::Appearance);
    }
}

void Control::SetImage(std::string image) {
    if (image_ != image) {
        image_ = std::move(image);
        Changed(ControlChange::Appearance);
    }
}

void Control::SetStyle(std::string style) {
    if (style_ != style) {
        style_ = std::move(style);
        Changed(ControlChange::Appearance);
    }
}

void Control::SetTooltip(std::string tooltip) {
    if (tooltip_ != tooltip) {
        tooltip_ = std::move(tooltip);
        Changed(ControlChange::Appearance);
    }
}

void Control::SetAccessibleNameKey(std::string key) {
    if (accessibleNameKey_ != key) {
        accessibleNameKey_ = std::move(key);
        Changed(ControlChange::Text);
    }
}

void Control::SetHintKey(std::string key) {
    if (hintKey_ != key) {
        hintKey_ = std::move(key);
        Changed(ControlChange::Text);
    }
}

const std::string& Control::VirtualWindow() const {
    for (const Control* control = this; control != nullptr; control = control->parent_) {
        if (!control->virtualWindow_.empty()) {
            return control->virtualWindow_;
        }
    }
    // Falls back to this control's own, empty, name when no control on the path sets one.
    return virtualWindow_;
}

void Control::SetFixedWidth(int width) {
    if (fixedSize_.width != width) {
        fixedSize_.width = width;
        // Size and padding affect only layout, so they are not reported as a ControlChange.
        InvalidateLayout();
    }
}

void Control::SetFixedHeight(int height) {
    if (fixedSize_.height != height) {
        fixedSize_.height = height;
        InvalidateLayout();
    }
}

void Control::SetPadding(const Insets& padding) {
    if (padding_ != padding) {
        padding_ = padding;
        InvalidateLayout();
    }
}

Rect Control::GetRect() const {
    if (host_ != nullptr) {
        // Runs any pending layout pass first so the rectangle is current. Without a host, the
        // rectangle from the last Arrange is returned.
        host_->EnsureLayout();
    }
    return rect_;
}

bool Control::ShowsChild(const Control& /*child*/) const { return true; }

void Control::Arrange(const Rect& area) { rect_ = area; }

void Control::AttachTree(ControlHost* host) {
    ForEachInTree([host](Control& control) { control.host_ = host; });
}

void Control::Raise(std::string_view type, platform::WParam wParam, platform::LParam lParam) {
    if (host_ != nullptr) {
        // The notification carries the nearest virtual-window name found up the tree.
        host_->OnNotification(Notification{std::string(type), this, wParam, lParam, VirtualWindow()});
    }
}

void Control::Changed(ControlChange change) {
    if (host_ != nullptr) {
        host_->OnControlChanged(*this, change);
    }
}

void Control::InvalidateLayout() {
    if (host_ != nullptr) {
        host_->OnLayoutInvalidated();
    }
}

bool Control::ChangeItemSelection(int& selected, int index, int count, NotifyMode mode) {
    if (index < -1 || index >= count) {
        return false;
    }
    const int previous = selected;
    if (previous != index) {
        selected = index;
        // The front end hears of the change even in Silent mode; only the "itemselect"
        // notification depends on mode.
        Changed(ControlChange::State);
        if (mode == NotifyMode::Raise) {
            Raise(notify::kItemSelect, static_cast<platform::WParam>(index), previous);
        }
    }
    return true;
}

Control& Control::AdoptChild(std::size_t index, std::unique_ptr<Control> child) {
    // The reference is taken before the unique_ptr is moved into the vector. It stays valid
    // because the object itself does not move.
    Control& adopted = *child;
    adopted.parent_ = this;
    // The parent and host are set on the whole subtree before insertion, so OnControlAdded sees a
    // fully attached subtree. The index must not exceed the child count; callers clamp it.
    adopted.AttachTree(host_);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    if (host_ != nullptr) {
        host_->OnControlAdded(adopted);
    }
    InvalidateLayout();
    return adopted;
}

std::unique_ptr<Control> Control::ReleaseChild(std::size_t index) {
    const auto position = children_.begin() + static_cast<std::ptrdiff_t>(index);
    if (host_ != nullptr) {
        // The host is told while the child is still in the tree, matching OnControlRemoving's
        // "before it leaves". The index must be valid.
        host_->OnControlRemoving(**position);
    }
    std::unique_ptr<Control> child = std::move(*position);
    children_.erase(position);
    child->parent_ = nullptr;
    // Detaches the whole subtree so its setters stop reporting to the window. The caller receives
    // ownership.
    child->AttachTree(nullptr);
    InvalidateLayout();
    return child;
}

Control* Control::TopmostAncestor() {
    Control* control = this;
    while (control->parent_ != nullptr) {
        control = control->parent_;
    }
    return control;
}

Control* Control::FindByName(std::string_view name) {
    if (name_ == name) {
        return this;
    }
    for (const std::unique_ptr<Control>& child : children_) {
        // Depth-first and in child order, so the first match wins when names repeat.
        if (Control* found = child->FindByName(name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace orvex::toolkit
