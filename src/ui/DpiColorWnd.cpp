/*
 * The colour picker window, which keeps one chosen colour in color_ and mirrors it into the
 * palette, the preview and the three channel edits. Palette changes, swatch clicks and typed
 * channel values each replace color_ and then update the other views; InitWindow shows the colour
 * set before creation. Channels are read and written through the shift table, so index 0, 1 and 2
 * are red, green and blue in both channelEdits_ and kChannelShift.
 */
#include "ui/DpiColorWnd.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace orvex::ui {
namespace {

constexpr toolkit::Argb kOpaque = 0xFF000000;
constexpr int kChannelMax = 255;
// The bit position of the red, green and blue byte.
constexpr std::array<int, 3> kChannelShift{16, 8, 0};

int ChannelOf(toolkit::Argb color, std::size_t channel) {
    // Shifts the channel's byte down and masks it: channel 0 of 0xFF123456 gives 0x12, or 18.
    return static_cast<int>((color >> kChannelShift[channel]) & 0xFFU);
}

toolkit::Argb WithChannel(toolkit::Argb color, std::size_t channel, int value) {
    const auto shift = static_cast<unsigned>(kChannelShift[channel]);
    // Clears the channel's byte and ORs in the value: channel 1 of 0xFF123456 set to 0xAB gives
    // 0xFF12AB56. value is expected in 0..255.
    return (color & ~(0xFFU << shift)) | (static_cast<toolkit::Argb>(value) << shift);
}

// The number a text stands for as C's atoi reads it: blanks, an optional sign and the digits
// that follow; no number reads as 0. Beyond the byte range the size no longer matters, so the
// value saturates just outside it.
int TypedNumber(std::string_view text) {
    // Only blanks and tabs are skipped; an empty or all-blank text reads as 0.
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return 0;
    }
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') {
        ++at;
    }
    int magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Capping at 256 keeps the sum from overflowing: "99999" reads as 256, which the caller's
        // clamp then turns into 255.
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), kChannelMax + 1);
    }
    // "-5" reads as -5 and is clamped to 0 by the caller.
    return negative ? -magnitude : magnitude;
}

}  // namespace

void CDpiColorWnd::InitWindow() {
    SetTitleKey("colour_picker_title_text");
    MoveWindow(toolkit::Rect::At(position_, kSize));
    confirm_ = FindControl<toolkit::Button>("confirm_btn");
    cancel_ = FindControl<toolkit::Button>("cancel_btn");
    preview_ = FindControl("color_show_control");
    palette_ = FindControl<toolkit::ColorPalette>("ColorPallet");
    // The edits are stored in the same red, green, blue order as kChannelShift, so a position in
    // channelEdits_ is also a channel index.
    channelEdits_ = {FindControl<toolkit::Edit>("r_edit"), FindControl<toolkit::Edit>("g_edit"),
                     FindControl<toolkit::Edit>("b_edit")};
    for (std::size_t index = 0; index < swatches_.size(); ++index) {
        // The swatch controls are named from 1, so swatches_[0] is "mouse_dpi_color_1".
        swatches_[index] = FindControl("mouse_dpi_color_" + std::to_string(index + 1));
    }
    ChooseColor(color_);
}

void CDpiColorWnd::Notify(const toolkit::Notification& notification) {
    if (notification.type == toolkit::notify::kClick) {
        OnClick(notification);
    } else if ((notification.type == toolkit::notify::kColorChanged || notification.type == "colorchangedbuttonup") &&
               palette_ != nullptr && notification.sender == palette_) {
        color_ = palette_->SelectedColor();
        ShowInPreviewAndEdits();
    } else if (notification.type == toolkit::notify::kTextChanged && notification.sender != nullptr) {
        TakeTypedChannel(*notification.sender);
    }
}

void CDpiColorWnd::OnClick(const toolkit::Notification& notification) {
    const toolkit::Control* sender = notification.sender;
    if (sender == nullptr) {
        return;
    }
    if (sender == confirm_) {
        Close(1);
    } else if (sender == cancel_) {
        Close(0);
    } else if (const auto swatch = std::find(swatches_.begin(), swatches_.end(), sender); swatch != swatches_.end()) {
        // The swatch's position in swatches_ picks its preset: the third swatch gives
        // kPresetColors[2].
        ChooseColor(kPresetColors[static_cast<std::size_t>(swatch - swatches_.begin())]);
    }
}

void CDpiColorWnd::ChooseColor(toolkit::Argb color) {
    color_ = color;
    SelectInPalette();
    ShowInPreviewAndEdits();
}

void CDpiColorWnd::SelectInPalette() {
    if (palette_ != nullptr) {
        palette_->SetSelectedColor(color_);
    }
}

void CDpiColorWnd::ShowInPreview(toolkit::Argb color) {
    if (preview_ != nullptr) {
        preview_->SetBackgroundColor(color);
    }
}

void CDpiColorWnd::ShowInPreviewAndEdits() {
    // Starting from opaque black and copying only red, green and blue keeps the preview opaque
    // whatever alpha color_ holds.
    toolkit::Argb shown = kOpaque;
    for (std::size_t channel = 0; channel < channelEdits_.size(); ++channel) {
        const int value = ChannelOf(color_, channel);
        shown = WithChannel(shown, channel, value);
        if (channelEdits_[channel] != nullptr) {
            channelEdits_[channel]->SetText(std::to_string(value));
        }
    }
    ShowInPreview(shown);
}

void CDpiColorWnd::TakeTypedChannel(toolkit::Control& sender) {
    const auto edit = std::find(channelEdits_.begin(), channelEdits_.end(), &sender);
    // The alpha byte is forced opaque even when the sender is not a channel edit, in which case
    // only that change is made.
    toolkit::Argb color = kOpaque | (color_ & 0x00FFFFFFU);
    if (edit != channelEdits_.end() && *edit != nullptr) {
        const int typed = TypedNumber(sender.Text());
        const int value = std::clamp(typed, 0, kChannelMax);
        // A value that was clamped is written back, e.g. "300" becomes "255"; if that rewrite
        // returns as a text change, it reads 255 and needs no further rewrite.
        if (value != typed) {
            sender.SetText(std::to_string(value));
        }
        color = WithChannel(color, static_cast<std::size_t>(edit - channelEdits_.begin()), value);
    }
    color_ = color;
    SelectInPalette();
    ShowInPreview(color_);
}

}  // namespace orvex::ui
