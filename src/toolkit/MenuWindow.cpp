/*
 * Loads a popup menu's items from a menu skin, applies the states the program gives for one
 * opening, and tells the front end about each open, close and move through MenuChanged. When the
 * user chooses an item, the menu closes, deposits a MenuCommand in the owner's store and posts
 * kMenuCommandMessage. That message's wParam is the key the owner uses to take the record back.
 */
#include "toolkit/MenuWindow.h"

#include <utility>

#include "platform/Trace.h"
#include "toolkit/SkinAttributes.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowImplBase.h"

namespace orvex::toolkit {
namespace {

std::vector<MenuItem> ReadItems(const SkinDocument& document, pugi::xml_node parent, SkinDiagnostics& diagnostics) {
    std::vector<MenuItem> items;
    for (const pugi::xml_node node : parent.children()) {
        // Text nodes, comments and other elements are reported and skipped, and the rest of the
        // menu still loads.
        if (node.type() != pugi::node_element || std::string_view(node.name()) != "MenuItem") {
            diagnostics.Report(document.Where(node) + ": a menu holds <MenuItem> elements only");
            continue;
        }
        AttributeReader reader(document, node, diagnostics);
        MenuItem item;
        item.name = reader.String("name").value_or("");
        item.text = reader.Text().value_or(TextSource{});
        item.userData = reader.String("userdata").value_or("");
        item.visible = reader.Bool("visible").value_or(true);
        item.enabled = reader.Bool("enabled").value_or(true);
        reader.ReportUnknown();
        // Nested MenuItems become the item's submenu and are read the same way, to any depth.
        item.children = ReadItems(document, node, diagnostics);
        items.push_back(std::move(item));
    }
    return items;
}

// The search is depth-first and checks an item before its children, so with duplicate names the
// first one found wins.
const MenuItem* FindIn(const std::vector<MenuItem>& items, std::string_view name) {
    for (const MenuItem& item : items) {
        if (item.name == name) {
            return &item;
        }
        if (const MenuItem* found = FindIn(item.children, name)) {
            return found;
        }
    }
    return nullptr;
}

void ApplyStates(std::vector<MenuItem>& items, const MenuItemStates& states) {
    for (MenuItem& item : items) {
        // A state applies to every item with that name at any depth. A field the state leaves
        // unset keeps the item's value.
        if (const auto found = states.find(item.name); found != states.end()) {
            item.visible = found->second.visible.value_or(item.visible);
            item.checked = found->second.checked ? found->second.checked : item.checked;
        }
        ApplyStates(item.children, states);
    }
}

}  // namespace

MenuWindow::MenuWindow(WindowImplBase& owner) : owner_(owner) {}

MenuWindow::~MenuWindow() { Close(); }

bool MenuWindow::Open(std::string_view skinFile, Point position, const MenuItemStates& states) {
    // Closing first makes a reopening report the close, and leaves the menu closed if this opening
    // fails.
    Close();
    if (!owner_.IsOpen()) {
        return false;
    }
    const ResourceManager& resources = owner_.GetToolkit().GetResources();
    SkinDiagnostics diagnostics(resources.Check());
    const std::unique_ptr<SkinDocument> document =
        SkinDocument::Load(resources.Folder(), skinFile, diagnostics, true);
    if (document && std::string_view(document->Root().name()) != "Menu") {
        diagnostics.Fail(document->Where(document->Root()) + ": the root element is <" + document->Root().name() +
                         ">, not <Menu>");
    }
    if (document && !diagnostics.Failed()) {
        AttributeReader reader(*document, document->Root(), diagnostics);
        // A missing attribute keeps the value of the previous opening, or 160 and 22 on the first
        // opening.
        width_ = reader.Int("width").value_or(width_);
        itemHeight_ = reader.Int("itemheight").value_or(itemHeight_);
        reader.ReportUnknown();
        items_ = ReadItems(*document, document->Root(), diagnostics);
        ApplyStates(items_, states);
    }
    if (diagnostics.Failed()) {
        platform::Trace("menu: " + diagnostics.Error());
        // A failed load leaves no items behind.
        items_.clear();
        return false;
    }
    position_ = position;
    open_ = true;
    Changed();
    return true;
}

void MenuWindow::Close() {
    if (open_) {
        open_ = false;
        Changed();
    }
}

const MenuItem* MenuWindow::FindItem(std::string_view name) const { return FindIn(items_, name); }

int MenuWindow::VisibleItemCount() const {
    int count = 0;
    for (const MenuItem& item : items_) {
        count += item.visible ? 1 : 0;
    }
    return count;
}

void MenuWindow::MoveTo(Point position) {
    position_ = position;
    Changed();
}

Rect MenuWindow::GetRect() const {
    // Three visible items of height 22 give 3*22 + 2*2 = 70 pixels.
    return Rect::At(position_, {width_, itemHeight_ * VisibleItemCount() + 2 * kBorder});
}

void MenuWindow::Choose(const MenuItem& item) {
    // The displayed text is resolved through the resources at the moment of choosing.
    MenuCommand command{item.name, item.userData, owner_.GetToolkit().GetResources().TextOf(item.text)};
    Close();
    // If the owner is closed, the command is dropped. Otherwise Deposit keeps it under a key, and
    // the posted message carries that key in its wParam.
    if (owner_.IsOpen()) {
        const platform::WParam key = owner_.menuCommands_.Deposit(std::move(command));
        owner_.Handle()->PostMessage(kMenuCommandMessage, key, 0);
    }
}

void MenuWindow::Changed() { owner_.GetToolkit().GetFrontEnd().MenuChanged(*this); }

}  // namespace orvex::toolkit
