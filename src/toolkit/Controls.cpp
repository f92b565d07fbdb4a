/*
 * Implements the setters of the leaf controls. Each setter stores a new value and reports a real
 * change to the front end through Changed(ControlChange::State). A setter raises a notification
 * only when NotifyMode::Raise asks for one. The UTF-8 helpers count characters by skipping
 * continuation bytes, and Edit uses them to keep its selection within its text.
 */
#include "toolkit/Controls.h"

#include <algorithm>
#include <utility>

namespace orvex::toolkit {
namespace {

// A byte of the form 10xxxxxx continues a multi-byte UTF-8 sequence, and every other byte starts a
// character.
bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

}  // namespace

int CharacterCount(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char byte) { return !IsContinuationByte(byte); }));
}

std::string_view FirstCharacters(std::string_view text, int count) {
    int seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // seen counts lead bytes only. When it reaches count at a lead byte, the text before that
        // byte holds count characters. For "aé" with count 1, the lead byte of é at index 1 ends
        // the cut and gives "a". A count of 0 gives the empty text, and a count past the end gives
        // the whole text.
        if (!IsContinuationByte(text[at]) && seen++ == count) {
            return text.substr(0, at);
        }
    }
    return text;
}

void Option::SetSelected(bool selected, NotifyMode mode) {
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    Changed(ControlChange::State);
    if (selected && !group_.empty()) {
        // The search covers the whole tree under the topmost ancestor, so options of one group
        // anywhere under it clear each other.
        TopmostAncestor()->ForEachInTree([this](Control& control) {
            auto* option = dynamic_cast<Option*>(&control);
            if (option != nullptr && option != this && option->group_ == group_ && option->selected_) {
                option->selected_ = false;
                option->Changed(ControlChange::State);
            }
        });
    }
    if (mode == NotifyMode::Raise) {
        Raise(notify::kSelectChanged);
    }
}

void CheckBox::SetChecked(bool checked) {
    if (checked_ != checked) {
        checked_ = checked;
        Changed(ControlChange::State);
    }
}

TextSelection Edit::Selection() const {
    const int length = CharacterCount(Text());
    // The stored selection can outlast a shorter text: {3, 8} over "abc" reads as {3, 3}.
    return {std::min(selection_.start, length), std::min(selection_.end, length)};
}

void Edit::SetSelection(int start, int end) {
    const TextSelection selection{std::max(start, 0), std::max(end, 0)};
    if (selection_ != selection) {
        selection_ = selection;
        Changed(ControlChange::State);
    }
}

void RangeControl::SetRange(int minimum, int maximum) {
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    // SetRange(10, 0) gives the range 0..10 and moves a value of 15 to 10. The change is reported
    // even when nothing moved.
    value_ = std::clamp(value_, minimum_, maximum_);
    Changed(ControlChange::State);
}

void RangeControl::SetValue(int value) {
    value = std::clamp(value, minimum_, maximum_);
    if (value_ != value) {
        value_ = value;
        Changed(ControlChange::State);
    }
}

void Combo::AddItem(TextSource item) {
    items_.push_back(std::move(item));
    Changed(ControlChange::State);
}

void Combo::RemoveAllItems() {
    items_.clear();
    // With no items left, no index can stay selected.
    selected_ = -1;
    Changed(ControlChange::State);
}

bool Combo::SelectItem(int index, NotifyMode mode) { return ChangeItemSelection(selected_, index, ItemCount(), mode); }

void ColorPalette::SetSelectedColor(Argb color) {
    if (selectedColor_ != color) {
        selectedColor_ = color;
        Changed(ControlChange::State);
    }
}

}  // namespace orvex::toolkit
