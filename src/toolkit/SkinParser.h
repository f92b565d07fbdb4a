#pragma once

// Skin files: the layout of a window as XML under the resource folder ("res/"), read with
// pugixml into a control tree.
//
// A window skin has the root element <Window>, which lays its children out top to bottom:
//
//   <Window width="800" height="572" bkcolor="#FF202020">
//     <HorizontalLayout height="40" virtualwnd="MS_1_Page">
//       <Button name="exit_btn" textkey="exit_text" width="30" padding="0,5,5,5"/>
//       <Slider name="ms_1_slider_dpi_1" min="1" max="220" value="16"/>
//     </HorizontalLayout>
//     <Include source="MS/MS_1/ms_1_dpi.xml"/>
//   </Window>
//
// Elements, one per control kind: Control (a plain filler), Label, Button, Option, CheckBox,
// Edit, RichEdit, Slider, Progress, Combo, ColorPalette, and the containers Container,
// VerticalLayout, HorizontalLayout, TabLayout (its children are the pages) and List (rows are
// added by the program). Only containers hold child elements; a Combo holds <Item> elements.
//
// Attributes of every control element:
//   name         the name the program looks the control up by
//   text         plain text;  textkey  a language key (the resource-text flag on); not both
//   tooltip      plain text
//   accessiblekey  a language key: the name assistive technology gives the control, where "%s"
//                stands for what the control shows (default: what it shows; a control showing no
//                text but a background colour shows that colour)
//   hintkey      a language key: a hint on how to work the control (its tooltip, unless it has
//                one of its own, and its description for assistive technology)
//   visible, enabled          true | false (default true)
//   width, height             fixed size in pixels; absent or 0: the space the parent gives
//   padding      "l,t,r,b"    space kept free around the control inside its parent
//   bkcolor      "#AARRGGBB" or "#RRGGBB"
//   image        a picture for the view (a file below the resource folder)
//   style        a style name for the view
//   userdata     any text for the program
//   virtualwnd   the virtual window the notifications of this control and its descendants name
// Further attributes by kind:
//   containers   inset "l,t,r,b"; fitheight true | false (default false): the height follows
//                the visible children; TabLayout also selected (page index, -1 none; default 0)
//   Option       group, selected;   CheckBox  checked, expands (true: it opens and closes a part
//                of the window, default false)
//   Slider, Progress               min, max, value
//   Edit, RichEdit                 maxchars (most characters the user can type)
//   ColorPalette                   color
//   Combo > Item                   text or textkey
// <Window> takes width and height (the window's size, replacing the size it was created with),
// bkcolor, image, style and inset, and defaultbutton and cancelbutton: the names of the buttons
// that Return and Escape click (a dialog's OK and cancel).
// <Include source="file"/> stands for the single root control element of another skin file
// (path relative to the resource folder); includes may nest but not loop.
//
// A list-row template file (such as "keylistitem.xml") has the root element <ListRow>, which
// takes the control attributes and inset and lays its children out left to right.
//
// Checking: with SkinCheck::Strict, the first unknown element or attribute, malformed value,
// misplaced child or broken include makes the parse fail with "file:line: ..." (tests parse
// every shipped skin this way); with SkinCheck::Lenient such problems are traced and skipped.
// A missing or malformed top-level file fails in both modes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/Containers.h"
#include "toolkit/Geometry.h"

namespace orvex::toolkit {

enum class SkinCheck { Lenient, Strict };

struct WindowSkin {
    std::unique_ptr<VerticalLayout> root;  // the controls of <Window>
    Size size;                             // width and height of <Window>; 0 where not given
    std::string defaultButton;             // the names Return and Escape click; empty: none
    std::string cancelButton;
};

class SkinParser {
public:
    SkinParser(std::filesystem::path folder, SkinCheck check) : folder_(std::move(folder)), check_(check) {}

    // Each reads file, relative to the folder; on failure returns nothing and says why in error.
    [[nodiscard]] std::optional<WindowSkin> ParseWindow(std::string_view file, std::string& error) const;
    [[nodiscard]] std::unique_ptr<ListRow> ParseRowTemplate(std::string_view file, std::string& error) const;

private:
    std::filesystem::path folder_;
    SkinCheck check_;
};

}  // namespace orvex::toolkit
