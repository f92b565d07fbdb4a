/*
 * Turns skin XML into control trees. A table maps each element name to a factory, a reader of
 * kind-specific attributes and the children it accepts. ControlReader walks elements recursively:
 * it applies the common attributes, then the kind's own, reports unknown ones and then descends.
 * It expands <Include> by loading another file, keeping a stack of the files being read to catch
 * loops. ParseWindow and ParseRowTemplate load the top file, read the root's attributes onto a
 * fresh root container and read its children. They then turn any failure held in the shared
 * diagnostics into the error string.
 */
#include "toolkit/SkinParser.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "toolkit/Controls.h"
#include "toolkit/SkinAttributes.h"

namespace orvex::toolkit {
namespace {

enum class ChildElements { None, Controls, ComboItems };

// The factory makes the control and readAttributes casts it back to that type, so the two must
// name matching classes.
struct ElementKind {
    std::string_view element;
    std::unique_ptr<Control> (*create)();
    void (*readAttributes)(Control&, AttributeReader&);
    ChildElements children;
};

template <class T>
std::unique_ptr<Control> Create() {
    return std::make_unique<T>();
}

void ReadNothingMore(Control& /*control*/, AttributeReader& /*reader*/) {}

// Casts without checking. It is called for the container rows of the table, the window's root and
// a ListRow, and each must really be a Container.
void ReadContainer(Control& control, AttributeReader& reader) {
    auto& container = static_cast<Container&>(control);
    if (const std::optional<Insets> inset = reader.InsetsOf("inset")) {
        container.SetInset(*inset);
    }
    if (const std::optional<bool> fits = reader.Bool("fitheight")) {
        container.SetFitsContentHeight(*fits);
    }
}

void ReadOption(Control& control, AttributeReader& reader) {
    auto& option = static_cast<Option&>(control);
    if (std::optional<std::string> group = reader.String("group")) {
        option.SetGroup(*std::move(group));
    }
    if (const std::optional<bool> selected = reader.Bool("selected")) {
        option.SetSelected(*selected);
    }
}

void ReadCheckBox(Control& control, AttributeReader& reader) {
    auto& checkBox = static_cast<CheckBox&>(control);
    if (const std::optional<bool> checked = reader.Bool("checked")) {
        checkBox.SetChecked(*checked);
    }
    if (const std::optional<bool> expands = reader.Bool("expands")) {
        checkBox.SetExpands(*expands);
    }
}

// A missing bound keeps the control's current one, so min="1" alone gives SetRange(1, Maximum()).
// The value is set after the range so it is judged against the new bounds.
void ReadRange(Control& control, AttributeReader& reader) {
    auto& range = static_cast<RangeControl&>(control);
    const std::optional<int> minimum = reader.Int("min");
    const std::optional<int> maximum = reader.Int("max");
    range.SetRange(minimum.value_or(range.Minimum()), maximum.value_or(range.Maximum()));
    if (const std::optional<int> value = reader.Int("value")) {
        range.SetValue(*value);
    }
}

void ReadEdit(Control& control, AttributeReader& reader) {
    if (const std::optional<int> maxCharacters = reader.Int("maxchars")) {
        static_cast<Edit&>(control).SetMaxCharacters(*maxCharacters);
    }
}

void ReadPalette(Control& control, AttributeReader& reader) {
    if (const std::optional<Argb> color = reader.Color("color")) {
        static_cast<ColorPalette&>(control).SetSelectedColor(*color);
    }
}

// Read finds elements here by exact, case-sensitive name. List takes the container attributes but
// no child elements, and Combo takes only <Item> children.
constexpr std::array kElementKinds = {
    ElementKind{"Control", &Create<Control>, &ReadNothingMore, ChildElements::None},
    ElementKind{"Label", &Create<Label>, &ReadNothingMore, ChildElements::None},
    ElementKind{"Button", &Create<Button>, &ReadNothingMore, ChildElements::None},
    ElementKind{"Option", &Create<Option>, &ReadOption, ChildElements::None},
    ElementKind{"CheckBox", &Create<CheckBox>, &ReadCheckBox, ChildElements::None},
    ElementKind{"Edit", &Create<Edit>, &ReadEdit, ChildElements::None},
    ElementKind{"RichEdit", &Create<RichEdit>, &ReadEdit, ChildElements::None},
    ElementKind{"Slider", &Create<Slider>, &ReadRange, ChildElements::None},
    ElementKind{"Progress", &Create<ProgressBar>, &ReadRange, ChildElements::None},
    ElementKind{"Combo", &Create<Combo>, &ReadNothingMore, ChildElements::ComboItems},
    ElementKind{"ColorPalette", &Create<ColorPalette>, &ReadPalette, ChildElements::None},
    ElementKind{"Container", &Create<Container>, &ReadContainer, ChildElements::Controls},
    ElementKind{"VerticalLayout", &Create<VerticalLayout>, &ReadContainer, ChildElements::Controls},
    ElementKind{"HorizontalLayout", &Create<HorizontalLayout>, &ReadContainer, ChildElements::Controls},
    ElementKind{"TabLayout", &Create<TabLayout>, &ReadContainer, ChildElements::Controls},
    ElementKind{"List", &Create<List>, &ReadContainer, ChildElements::None},
};

// The attributes <Window> shares with the controls.
void ReadAppearance(Control& control, AttributeReader& reader) {
    if (const std::optional<Argb> color = reader.Color("bkcolor")) {
        control.SetBackgroundColor(*color);
    }
    if (std::optional<std::string> image = reader.String("image")) {
        control.SetImage(*std::move(image));
    }
    if (std::optional<std::string> style = reader.String("style")) {
        control.SetStyle(*std::move(style));
    }
}

// Every control element passes through here, so each of these names is accepted on any kind. A
// textkey sets the text to the key and turns the resource-text flag on; a plain text turns it off.
void ReadCommon(Control& control, AttributeReader& reader) {
    if (std::optional<std::string> name = reader.String("name")) {
        control.SetName(*std::move(name));
    }
    if (std::optional<TextSource> text = reader.Text()) {
        control.SetText(std::move(text->text));
        control.SetResourceText(text->resourceText);
    }
    if (std::optional<std::string> tooltip = reader.String("tooltip")) {
        control.SetTooltip(*std::move(tooltip));
    }
    if (std::optional<std::string> accessibleName = reader.String("accessiblekey")) {
        control.SetAccessibleNameKey(*std::move(accessibleName));
    }
    if (std::optional<std::string> hint = reader.String("hintkey")) {
        control.SetHintKey(*std::move(hint));
    }
    if (const std::optional<bool> visible = reader.Bool("visible")) {
        control.SetVisible(*visible);
    }
    if (const std::optional<bool> enabled = reader.Bool("enabled")) {
        control.SetEnabled(*enabled);
    }
    if (const std::optional<int> width = reader.Int("width")) {
        control.SetFixedWidth(*width);
    }
    if (const std::optional<int> height = reader.Int("height")) {
        control.SetFixedHeight(*height);
    }
    if (const std::optional<Insets> padding = reader.InsetsOf("padding")) {
        control.SetPadding(*padding);
    }
    ReadAppearance(control, reader);
    if (std::optional<std::string> userData = reader.String("userdata")) {
        control.SetUserData(*std::move(userData));
    }
    if (std::optional<std::string> virtualWindow = reader.String("virtualwnd")) {
        control.SetVirtualWindow(*std::move(virtualWindow));
    }
}

// One parse of a skin file and the files it includes.
class ControlReader {
public:
    // The top file is on the include stack from the start, so a file that includes itself is
    // caught as a loop.
    ControlReader(const std::filesystem::path& folder, SkinDiagnostics& diagnostics, std::string_view file)
        : folder_(folder), diagnostics_(diagnostics), includes_{std::string(file)} {}

    // The control of element node, or null when it was skipped.
    std::unique_ptr<Control> Read(const SkinDocument& document, pugi::xml_node node) {
        // <Include> is handled before the table lookup. It yields the included file's root control
        // in its place, or null.
        if (std::string_view(node.name()) == "Include") {
            return ReadInclude(document, node);
        }
        const auto kind = std::find_if(kElementKinds.begin(), kElementKinds.end(),
                                       [&](const ElementKind& candidate) { return candidate.element == node.name(); });
        if (kind == kElementKinds.end()) {
            diagnostics_.Report(document.Where(node) + ": unknown element <" + node.name() + ">");
            return nullptr;
        }
        // Common attributes are read before the kind's own, and both before ReportUnknown, so
        // anything either asked for counts as known.
        std::unique_ptr<Control> control = kind->create();
        AttributeReader reader(document, node, diagnostics_);
        ReadCommon(*control, reader);
        kind->readAttributes(*control, reader);
        auto* tabs = dynamic_cast<TabLayout*>(control.get());
        // A plain int: GCC 12 wrongly warns about an optional read after the switch below.
        constexpr int kNoPageAttribute = std::numeric_limits<int>::min();
        // selected is read only from a TabLayout, and before ReportUnknown, so it counts as known.
        // It is applied only after the children exist as pages. A missing or malformed value
        // leaves the sentinel and selects nothing.
        const int page = tabs != nullptr ? reader.Int("selected").value_or(kNoPageAttribute) : kNoPageAttribute;
        // The element's own attribute problems are reported before any of its children's, which
        // decides which message strict mode keeps.
        reader.ReportUnknown();
        switch (kind->children) {
            case ChildElements::Controls:
                ReadChildren(document, node, static_cast<Container&>(*control));
                break;
            case ChildElements::ComboItems:
                ReadComboItems(document, node, static_cast<Combo&>(*control));
                break;
            case ChildElements::None:
                ReportChildren(document, node, "holds no child elements");
                break;
        }
        if (page != kNoPageAttribute && !tabs->SelectItem(page)) {
            reader.Report("selected=\"" + std::to_string(page) + "\" is no page");
        }
        return control;
    }

    // Non-element children such as stray text are reported and skipped. A child whose Read returns
    // null is left out while its siblings are still read, so a lenient parse keeps the rest of the
    // tree.
    void ReadChildren(const SkinDocument& document, pugi::xml_node node, Container& parent) {
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) {
                ReportNonElement(document, child);
            } else if (std::unique_ptr<Control> control = Read(document, child)) {
                parent.Add(std::move(control));
            }
        }
    }

private:
    // Unknown attributes and children are checked before the source is judged, so those problems
    // are reported even when the include then fails.
    std::unique_ptr<Control> ReadInclude(const SkinDocument& document, pugi::xml_node node) {
        AttributeReader reader(document, node, diagnostics_);
        const std::optional<std::string> source = reader.String("source");
        reader.ReportUnknown();
        ReportChildren(document, node, "holds no child elements");
        if (!source) {
            reader.Report("needs a source");
            return nullptr;
        }
        // Compares sources as written. With a.xml including b.xml including a.xml, the stack is
        // [a.xml, b.xml] when the inner include of a.xml is met.
        if (std::find(includes_.begin(), includes_.end(), *source) != includes_.end()) {
            reader.Report("includes " + *source + ", which is already being read (an include loop)");
            return nullptr;
        }
        // fatal is false here, so a missing or malformed included file follows the check mode
        // instead of always failing.
        const std::unique_ptr<SkinDocument> included = SkinDocument::Load(folder_, *source, diagnostics_, false);
        if (!included) {
            return nullptr;
        }
        // A file stays on the stack only while its root is read. Two sibling includes of the same
        // file are therefore allowed; only nesting counts as a loop.
        includes_.push_back(*source);
        std::unique_ptr<Control> control = Read(*included, included->Root());
        includes_.pop_back();
        return control;
    }

    // An <Item> with neither text nor textkey still adds an empty item, so later items keep their
    // positions.
    void ReadComboItems(const SkinDocument& document, pugi::xml_node node, Combo& combo) {
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) {
                ReportNonElement(document, child);
                continue;
            }
            if (std::string_view(child.name()) != "Item") {
                diagnostics_.Report(document.Where(child) + ": <Combo> holds <Item> elements, not <" + child.name() + ">");
                continue;
            }
            AttributeReader reader(document, child, diagnostics_);
            std::optional<TextSource> text = reader.Text();
            reader.ReportUnknown();
            ReportChildren(document, child, "holds no child elements");
            combo.AddItem(text.value_or(TextSource{}));
        }
    }

    void ReportChildren(const SkinDocument& document, pugi::xml_node node, const std::string& problem) {
        if (node.first_child()) {
            diagnostics_.Report(document.Where(node.first_child()) + ": <" + node.name() + "> " + problem);
        }
    }

    void ReportNonElement(const SkinDocument& document, pugi::xml_node node) {
        diagnostics_.Report(document.Where(node) + ": text \"" + node.value() + "\" outside any attribute");
    }

    // Held by reference; each ControlReader is a temporary inside one parse call, so the parser's
    // folder outlives it.
    const std::filesystem::path& folder_;
    SkinDiagnostics& diagnostics_;
    std::vector<std::string> includes_;  // the files being read, outermost first
};

// Reads file's root element, which must be called rootElement; null when it cannot be used.
std::unique_ptr<SkinDocument> LoadRoot(const std::filesystem::path& folder, std::string_view file,
                                       std::string_view rootElement, SkinDiagnostics& diagnostics) {
    std::unique_ptr<SkinDocument> document = SkinDocument::Load(folder, file, diagnostics, true);
    if (document && rootElement != document->Root().name()) {
        diagnostics.Fail(document->Where(document->Root()) + ": the root element is <" + document->Root().name() +
                         ">, not <" + std::string(rootElement) + ">");
        return nullptr;
    }
    return document;
}

}  // namespace

// The root's attributes, including size and button names, are read and checked before its
// children. Lenient problems leave Failed false and the skin is returned. In strict mode the whole
// tree is still walked, but only the first message is kept and the result is dropped.
std::optional<WindowSkin> SkinParser::ParseWindow(std::string_view file, std::string& error) const {
    SkinDiagnostics diagnostics(check_);
    const std::unique_ptr<SkinDocument> document = LoadRoot(folder_, file, "Window", diagnostics);
    if (!document) {
        error = diagnostics.Error();
        return std::nullopt;
    }
    // The window's children always go into a fresh VerticalLayout. A missing or malformed width or
    // height becomes 0.
    WindowSkin skin{std::make_unique<VerticalLayout>(), {}, {}, {}};
    AttributeReader attributes(*document, document->Root(), diagnostics);
    skin.size = {attributes.Int("width").value_or(0), attributes.Int("height").value_or(0)};
    skin.defaultButton = attributes.String("defaultbutton").value_or("");
    skin.cancelButton = attributes.String("cancelbutton").value_or("");
    ReadAppearance(*skin.root, attributes);
    ReadContainer(*skin.root, attributes);
    attributes.ReportUnknown();
    ControlReader(folder_, diagnostics, file).ReadChildren(*document, document->Root(), *skin.root);
    if (diagnostics.Failed()) {
        error = diagnostics.Error();
        return std::nullopt;
    }
    return skin;
}

// Unlike <Window>, the row root takes every common attribute through ReadCommon, which also covers
// the appearance ones, plus the container ones.
std::unique_ptr<ListRow> SkinParser::ParseRowTemplate(std::string_view file, std::string& error) const {
    SkinDiagnostics diagnostics(check_);
    const std::unique_ptr<SkinDocument> document = LoadRoot(folder_, file, "ListRow", diagnostics);
    if (!document) {
        error = diagnostics.Error();
        return nullptr;
    }
    auto row = std::make_unique<ListRow>();
    AttributeReader attributes(*document, document->Root(), diagnostics);
    ReadCommon(*row, attributes);
    ReadContainer(*row, attributes);
    attributes.ReportUnknown();
    ControlReader(folder_, diagnostics, file).ReadChildren(*document, document->Root(), *row);
    if (diagnostics.Failed()) {
        error = diagnostics.Error();
        return nullptr;
    }
    return row;
}

}  // namespace orvex::toolkit
