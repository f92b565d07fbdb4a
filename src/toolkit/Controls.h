#pragma once

// The leaf controls of the toolkit. Setters are program changes and raise nothing, except
// where a NotifyMode::Raise is passed; the user's actions are in UserInput.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Control.h"

namespace orvex::toolkit {

// The number of characters (Unicode code points) of a UTF-8 text.
int CharacterCount(std::string_view text);
// The first count characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, int count);

class Label : public Control {
public:
    Label() : Label(ControlKind::Label) {}

protected:
    explicit Label(ControlKind kind) : Control(kind) {}
};

// A clickable label. A user's click raises "click".
class Button : public Label {
public:
    Button() : Button(ControlKind::Button) {}
    [[nodiscard]] bool IsFocusable() const override { return true; }

protected:
    explicit Button(ControlKind kind) : Label(kind) {}
};

// A radio button. Options with the same group name in one window select each other out; an
// option without a group toggles like a check box.
class Option : public Button {
public:
    Option() : Button(ControlKind::Option) {}

    [[nodiscard]] const std::string& Group() const { return group_; }
    void SetGroup(std::string group) { group_ = std::move(group); }
    [[nodiscard]] bool IsSelected() const { return selected_; }
    // Selecting clears the other options of the group. With NotifyMode::Raise an actual change
    // raises "selectchanged" from this option (never from the options it cleared).
    void SetSelected(bool selected, NotifyMode mode = NotifyMode::Silent);

private:
    std::string group_;
    bool selected_ = false;
};

class CheckBox : public Button {
public:
    CheckBox() : Button(ControlKind::CheckBox) {}

    [[nodiscard]] bool IsChecked() const { return checked_; }
    void SetChecked(bool checked);
    // Whether the check box opens (checked) and closes a part of the window, such as a section
    // of settings: assistive technology then hears it as expanded or collapsed.
    [[nodiscard]] bool Expands() const { return expands_; }
    void SetExpands(bool expands) { expands_ = expands; }

private:
    bool checked_ = false;
    bool expands_ = false;
};

// A selection inside an edit's text, in characters; start == end is the caret alone.
struct TextSelection {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// A one-line text field. Its text is plain (resource-text flag off) unless the skin says otherwise.
class Edit : public Control {
public:
    Edit() : Edit(ControlKind::Edit) {}
    [[nodiscard]] bool IsFocusable() const override { return true; }

    // The most characters the user can type (0: no limit); program texts are not cut.
    [[nodiscard]] int MaxCharacters() const { return maxCharacters_; }
    void SetMaxCharacters(int maxCharacters) { maxCharacters_ = maxCharacters; }
    // The selection, held within the current text.
    [[nodiscard]] TextSelection Selection() const;
    void SetSelection(int start, int end);
    // Whether the user changed the text since the edit last took the focus: typed, and left a
    // text other than the one the edit held when the typing began. An edit the focus only
    // passed through, or whose text the user typed back as it was, has nothing to store.
    [[nodiscard]] bool UserChangedText() const { return textBeforeTyping_.has_value() && *textBeforeTyping_ != Text(); }

protected:
    explicit Edit(ControlKind kind) : Control(kind) {}

private:
    friend class UserInput;

    int maxCharacters_ = 0;
    TextSelection selection_;
    // The text when the user began typing since the edit last took the focus; none before.
    std::optional<std::string> textBeforeTyping_;
};

// A multi-line edit; the same model as Edit.
class RichEdit : public Edit {
public:
    RichEdit() : Edit(ControlKind::RichEdit) {}
};

// A value within a range, held inside it: the common part of sliders and progress bars.
class RangeControl : public Control {
public:
    [[nodiscard]] int Minimum() const { return minimum_; }
    [[nodiscard]] int Maximum() const { return maximum_; }
    [[nodiscard]] int Value() const { return value_; }
    // A reversed range is taken the right way round; the value moves into the range.
    void SetRange(int minimum, int maximum);
    void SetValue(int value);

protected:
    explicit RangeControl(ControlKind kind) : Control(kind) {}

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
};

class Slider : public RangeControl {
public:
    Slider() : RangeControl(ControlKind::Slider) {}
    [[nodiscard]] bool IsFocusable() const override { return true; }
};

class ProgressBar : public RangeControl {
public:
    ProgressBar() : RangeControl(ControlKind::ProgressBar) {}
};

// A drop-down list of texts (each plain or a language key); selected index -1 is none.
class Combo : public Control {
public:
    Combo() : Control(ControlKind::Combo) {}
    [[nodiscard]] bool IsFocusable() const override { return true; }

    [[nodiscard]] int ItemCount() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] const TextSource& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    void AddItem(TextSource item);
    void RemoveAllItems();
    [[nodiscard]] int SelectedIndex() const { return selected_; }
    // Selects item index (-1: none); false for an index that is no item. With NotifyMode::Raise
    // an actual change raises "itemselect" (wParam the new index, lParam the old one).
    bool SelectItem(int index, NotifyMode mode = NotifyMode::Silent);

private:
    std::vector<TextSource> items_;
    int selected_ = -1;
};

// A colour picking surface; the user's pick raises "colorchanged".
class ColorPalette : public Control {
public:
    ColorPalette() : Control(ControlKind::ColorPalette) {}
    [[nodiscard]] bool IsFocusable() const override { return true; }

    [[nodiscard]] Argb SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(Argb color);

private:
    Argb selectedColor_ = 0xFF000000;
};

}  // namespace orvex::toolkit
