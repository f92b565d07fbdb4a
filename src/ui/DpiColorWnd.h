#pragma once

#include <array>
#include <string_view>

#include "toolkit/Controls.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::ui {

// The colour picker of the DPI stages and the lighting: a palette, 16 preset swatches
// ("mouse_dpi_color_1".."mouse_dpi_color_16"), red, green and blue edits and a preview, with
// confirm (result 1) and cancel (result 0). The caller sets the colour and the window's
// top-left corner before creating it and reads the colour after a confirmation.
class CDpiColorWnd final : public toolkit::WindowImplBase {
public:
    static constexpr int kSwatchCount = 16;
    // Preset i belongs to swatch i + 1.
    static constexpr std::array<toolkit::Argb, kSwatchCount> kPresetColors{
        0xFF00FFFF, 0xFF6CFF00, 0xFF7F00FF, 0xFF007FFF, 0xFF0000FF, 0xFF7FFF00, 0xFFFF5400, 0xFFFF7F00,
        0xFFFFB400, 0xFFFFFF00, 0xFFFF0000, 0xFFFF00FF, 0xFF1EB40A, 0xFF48B1FF, 0xFFFF48B0, 0xFFFFFFFF};
    static constexpr toolkit::Size kSize{250, 200};

    [[nodiscard]] std::string_view GetWindowClassName() const override { return "DpiColorWnd"; }
    [[nodiscard]] std::string_view GetSkinFile() const override { return "DpiColorDialog.xml"; }

    [[nodiscard]] toolkit::Argb Color() const { return color_; }
    void SetColor(toolkit::Argb color) { color_ = color; }
    void SetPosition(toolkit::Point position) { position_ = position; }

protected:
    void InitWindow() override;
    void Notify(const toolkit::Notification& notification) override;
    void OnClick(const toolkit::Notification& notification) override;

private:
    // Makes color the chosen colour and shows it in the palette, the preview and the edits.
    void ChooseColor(toolkit::Argb color);
    void SelectInPalette();
    void ShowInPreview(toolkit::Argb color);
    // The preview follows the colour, and the edits show its red, green and blue values.
    void ShowInPreviewAndEdits();
    // The user typed into an edit: a channel edit's value, held in 0..255, replaces its byte.
    void TakeTypedChannel(toolkit::Control& sender);

    toolkit::Argb color_ = 0xFF000000;
    toolkit::Point position_;
    toolkit::Button* confirm_ = nullptr;
    toolkit::Button* cancel_ = nullptr;
    toolkit::Control* preview_ = nullptr;
    toolkit::ColorPalette* palette_ = nullptr;
    // Red, green, blue, in the order of their bytes from the top.
    std::array<toolkit::Edit*, 3> channelEdits_{};
    std::array<toolkit::Control*, kSwatchCount> swatches_{};
};

}  // namespace orvex::ui
