#pragma once

// The control model of the UI toolkit: a tree of named controls per window, built from a skin
// file (SkinParser.h) and looked up by name.
//
//   auto* slider = window.FindControl<Slider>("ms_1_slider_dpi_1");  // null: absent or another kind
//
// Every control has a name, a text (plain, or a language key when its resource-text flag is on;
// ResourceManager::TextOf gives what is shown), visibility, enabled state, background colour
// (ARGB, 0 = none), image, style, tooltip, accessible name, hint, user data, the virtual-window name of its skin, and
// the fixed size and padding the layout pass uses. Its rectangle, relative to the window's
// client area, is known after the window's layout pass (GetRect runs it when needed).
//
// Setters are the program's changes: they never raise a notification. The user's actions are
// in UserInput.h. Each change is reported to the window's front end (ControlChange), so a view
// can keep its widgets in step.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Message.h"
#include "toolkit/Geometry.h"
#include "toolkit/Notification.h"

namespace orvex::toolkit {

class ResourceManager;
class UserInput;
class WindowImplBase;

enum class ControlKind {
    Control,  // a plain filler, often only a background colour
    Label,
    Button,
    Option,
    CheckBox,
    Edit,
    RichEdit,
    Slider,
    ProgressBar,
    Combo,
    ColorPalette,
    Container,
    VerticalLayout,
    HorizontalLayout,
    TabLayout,
    List,
    ListRow,
};

// The skin element name of a kind ("Button", "VerticalLayout", ...).
std::string_view KindName(ControlKind kind);

// A text as a control holds it: plain text, or a language key when resourceText is set.
struct TextSource {
    std::string text;
    bool resourceText = false;
    friend bool operator==(const TextSource&, const TextSource&) = default;
};

// What changed in a control, as reported to the front end.
enum class ControlChange {
    Text,        // text, resource-text flag, accessible name, hint, or (combos) item texts
    Visibility,
    Enabled,
    Appearance,  // background colour, image, style, tooltip
    State,       // value, selection, check mark, caret, items, rows, scroll position
};

// What a window does for the controls of its tree. Implemented by WindowImplBase.
class ControlHost {
public:
    virtual void OnNotification(const Notification& notification) = 0;
    virtual void OnControlChanged(Control& control, ControlChange change) = 0;
    // After control (with its subtree) joined the tree, and before it leaves it.
    virtual void OnControlAdded(Control& control) = 0;
    virtual void OnControlRemoving(Control& control) = 0;
    virtual void OnLayoutInvalidated() = 0;
    virtual void EnsureLayout() = 0;
    [[nodiscard]] virtual const ResourceManager& Resources() const = 0;
    [[nodiscard]] virtual WindowImplBase& Window() = 0;

protected:
    ~ControlHost() = default;
};

class Control {
public:
    explicit Control(ControlKind kind = ControlKind::Control);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    [[nodiscard]] ControlKind Kind() const { return kind_; }
    [[nodiscard]] const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The text as set: a language key while the resource-text flag is on.
    [[nodiscard]] const std::string& Text() const { return text_.text; }
    [[nodiscard]] bool IsResourceText() const { return text_.resourceText; }
    [[nodiscard]] const TextSource& GetTextSource() const { return text_; }
    void SetText(std::string text);
    void SetResourceText(bool resourceText);

    [[nodiscard]] bool IsVisible() const { return visible_; }
    void SetVisible(bool visible);
    // Shown on screen: it and every ancestor visible, and every tab layout on the way showing it.
    [[nodiscard]] bool IsDisplayed() const;
    [[nodiscard]] bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Displayed, and enabled together with every ancestor: a user can act on it.
    [[nodiscard]] bool CanTakeInput() const;
    // Whether a click moves the keyboard focus to it (buttons, edits, sliders, combos, lists).
    [[nodiscard]] virtual bool IsFocusable() const { return false; }

    [[nodiscard]] Argb BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Argb color);
    // A picture of the skin's resource folder drawn by the control; the format is the view's.
    [[nodiscard]] const std::string& Image() const { return image_; }
    void SetImage(std::string image);
    // A style name for the view (fonts, colours, borders); the toolkit does not interpret it.
    [[nodiscard]] const std::string& Style() const { return style_; }
    void SetStyle(std::string style);
    [[nodiscard]] const std::string& Tooltip() const { return tooltip_; }
    void SetTooltip(std::string tooltip);
    // The language key of what assistive technology calls the control; empty: what it shows.
    [[nodiscard]] const std::string& AccessibleNameKey() const { return accessibleNameKey_; }
    void SetAccessibleNameKey(std::string key);
    // The language key of a hint on how to work the control, which a view shows as its tooltip
    // (unless it has a tooltip of its own) and gives assistive technology as its description;
    // empty: none.
    [[nodiscard]] const std::string& HintKey() const { return hintKey_; }
    void SetHintKey(std::string key);
    [[nodiscard]] const std::string& UserData() const { return userData_; }
    void SetUserData(std::string userData) { userData_ = std::move(userData); }

    // The virtual window this control's notifications name: its own, else its nearest ancestor's.
    [[nodiscard]] const std::string& VirtualWindow() const;
    void SetVirtualWindow(std::string name) { virtualWindow_ = std::move(name); }

    // Layout input: a fixed width or height (0 = take the space the parent gives) and the
    // padding kept free around the control inside its parent.
    [[nodiscard]] Size FixedSize() const { return fixedSize_; }
    // The size the parent's layout gives the control where it is fixed: the fixed size, or for a
    // container that fits its content, the height its visible children take.
    [[nodiscard]] virtual Size LayoutSize() const { return fixedSize_; }
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    [[nodiscard]] const Insets& Padding() const { return padding_; }
    void SetPadding(const Insets& padding);
    // The rectangle relative to the window's client area (empty while not displayed).
    [[nodiscard]] Rect GetRect() const;

    [[nodiscard]] Control* Parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Control>>& Children() const { return children_; }
    // This control or the first of its descendants (depth first, in order) called name, when it
    // is a T; null when there is none or when the first so named is of another kind.
    template <class T = Control>
    [[nodiscard]] T* FindControl(std::string_view name) {
        return dynamic_cast<T*>(FindByName(name));
    }
    // Calls visit on this control and every descendant, parents before children.
    template <class Visitor>
    void ForEachInTree(Visitor&& visit) {
        visit(*this);
        for (const std::unique_ptr<Control>& child : children_) {
            child->ForEachInTree(visit);
        }
    }

    // Whether child is shown when it is visible itself (a tab layout shows only its selection).
    [[nodiscard]] virtual bool ShowsChild(const Control& child) const;
    // Lays the control (and its subtree) out in area, relative to the window's client area.
    virtual void Arrange(const Rect& area);

    // Expires when the control is destroyed: lets a caller whose handlers may remove controls
    // (a user action raising several notifications) see whether this one still exists.
    [[nodiscard]] std::weak_ptr<const void> LifetimeToken() const { return lifetime_; }

    // The window's side of the tree; set on every control of a window's tree, null otherwise.
    [[nodiscard]] ControlHost* Host() const { return host_; }
    void AttachTree(ControlHost* host);

protected:
    // Raises a notification to the window (nothing while the control belongs to none).
    void Raise(std::string_view type, platform::WParam wParam = 0, platform::LParam lParam = 0);
    // Reports a change to the window's front end.
    void Changed(ControlChange change);
    void InvalidateLayout();
    // The selection rule of combos and lists: selected moves to index (-1: none) of count items;
    // false for an index that is no item. With NotifyMode::Raise an actual change raises
    // "itemselect" with the new index in wParam and the old one in lParam.
    bool ChangeItemSelection(int& selected, int index, int count, NotifyMode mode);

    // The tree, for containers.
    Control& AdoptChild(std::size_t index, std::unique_ptr<Control> child);
    std::unique_ptr<Control> ReleaseChild(std::size_t index);
    [[nodiscard]] Control* TopmostAncestor();

private:
    friend class UserInput;
    friend class WindowImplBase;

    [[nodiscard]] Control* FindByName(std::string_view name);

    ControlKind kind_;
    std::string name_;
    TextSource text_;
    bool visible_ = true;
    bool enabled_ = true;
    Argb backgroundColor_ = 0;
    std::string image_;
    std::string style_;
    std::string tooltip_;
    std::string accessibleNameKey_;
    std::string hintKey_;
    std::string userData_;
    std::string virtualWindow_;
    Size fixedSize_;
    Insets padding_;
    Rect rect_;
    Control* parent_ = nullptr;
    std::vector<std::unique_ptr<Control>> children_;
    ControlHost* host_ = nullptr;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

}  // namespace orvex::toolkit
