/*
 * Implements the accessibility client over sdbus-c++. The bus address is asked once from the
 * session bus's launcher and then reused for every client. Each query builds a fresh proxy for the
 * node's bus name and path and calls an AT-SPI method or reads a property on it. Object references
 * (bus name, path) that come back are turned into AccessibleNode values. Application searches the
 * desktop's children by name, and Tree walks the whole subtree recursively, one round trip per
 * call.
 */
#include "support/AccessibilityBus.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace orvex::test {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kValue = "org.a11y.atspi.Value";
constexpr const char* kEditableText = "org.a11y.atspi.EditableText";
// The desktop: its children are the programs that registered.
const AccessibleNode kDesktop{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};

using Reference = sdbus::Struct<std::string, sdbus::ObjectPath>;

// A reference arrives as a struct of the bus name, then the object path.
AccessibleNode NodeOf(const Reference& reference) { return {reference.get<0>(), reference.get<1>()}; }

// The bus that the session bus's launcher runs for accessibility (asked once: it stays).
std::string AskAccessibilityBusAddress() {
    // The session connection lives only for this call; only the address it returns is kept.
    const std::unique_ptr<sdbus::IConnection> session = sdbus::createSessionBusConnection();
    const std::unique_ptr<sdbus::IProxy> launcher = sdbus::createProxy(*session, "org.a11y.Bus", "/org/a11y/bus");
    std::string address;
    launcher->callMethod("GetAddress").onInterface("org.a11y.Bus").storeResultsTo(address);
    return address;
}

const std::string& AccessibilityBusAddress() {
    // A function-local static is initialised once, with thread-safe start-up; if the first ask
    // throws, the next call asks again.
    static const std::string address = AskAccessibilityBusAddress();
    return address;
}

}  // namespace

AccessibilityBusClient::AccessibilityBusClient()
    : bus_(sdbus::createSessionBusConnectionWithAddress(AccessibilityBusAddress())) {}

AccessibilityBusClient::~AccessibilityBusClient() = default;

namespace {

// No proxy is cached; each call makes and drops its own.
std::unique_ptr<sdbus::IProxy> ProxyOf(sdbus::IConnection& bus, const AccessibleNode& node) {
    return sdbus::createProxy(bus, node.bus, node.path);
}

template <class T>
T Property(sdbus::IConnection& bus, const AccessibleNode& node, const char* interface, const std::string& name) {
    return ProxyOf(bus, node)->getProperty(name).onInterface(interface).get<T>();
}

}  // namespace

std::optional<AccessibleNode> AccessibilityBusClient::Application(const std::string& applicationName) {
    // The first registered program whose name matches exactly wins; each child costs one Name
    // call.
    for (const AccessibleNode& application : Children(kDesktop)) {
        if (Name(application) == applicationName) {
            return application;
        }
    }
    return std::nullopt;
}

std::vector<AccessibleNode> AccessibilityBusClient::Children(const AccessibleNode& node) {
    std::vector<Reference> references;
    ProxyOf(*bus_, node)->callMethod("GetChildren").onInterface(kAccessible).storeResultsTo(references);
    std::vector<AccessibleNode> children;
    std::ranges::transform(references, std::back_inserter(children), NodeOf);
    return children;
}

std::optional<AccessibleNode> AccessibilityBusClient::Parent(const AccessibleNode& node) {
    const AccessibleNode parent = NodeOf(Property<Reference>(*bus_, node, kAccessible, "Parent"));
    // AT-SPI names a missing parent by this null object path, so the desktop root yields nullopt.
    return parent.path == "/org/a11y/atspi/null" ? std::nullopt : std::optional(parent);
}

std::string AccessibilityBusClient::Role(const AccessibleNode& node) {
    std::string role;
    ProxyOf(*bus_, node)->callMethod("GetRoleName").onInterface(kAccessible).storeResultsTo(role);
    return role;
}

std::string AccessibilityBusClient::Name(const AccessibleNode& node) {
    return Property<std::string>(*bus_, node, kAccessible, "Name");
}

// The states come as a bit set in two 32-bit words.
bool AccessibilityBusClient::Has(const AccessibleNode& node, AccessibleState state) {
    std::vector<std::uint32_t> words;
    ProxyOf(*bus_, node)->callMethod("GetState").onInterface(kAccessible).storeResultsTo(words);
    const auto bit = static_cast<std::uint32_t>(state);
    // Example: Selected is 23, so it is bit 23 of word 0; a state of 40 would be bit 8 of word 1.
    // A word the program did not send reads as unset.
    return bit / 32 < words.size() && (words[bit / 32] >> (bit % 32) & 1U) != 0;
}

std::vector<AccessibilityBusClient::Entry> AccessibilityBusClient::Tree(const AccessibleNode& root) {
    // Pre-order: the root first, then each child's whole subtree in the order GetChildren gives.
    std::vector<Entry> tree{{root, Role(root), Name(root)}};
    for (const AccessibleNode& child : Children(root)) {
        std::ranges::move(Tree(child), std::back_inserter(tree));
    }
    return tree;
}

std::vector<std::string> AccessibilityBusClient::Actions(const AccessibleNode& node) {
    std::vector<sdbus::Struct<std::string, std::string, std::string>> actions;
    ProxyOf(*bus_, node)->callMethod("GetActions").onInterface(kAction).storeResultsTo(actions);
    std::vector<std::string> names;
    for (const auto& action : actions) {
        names.push_back(action.get<0>());
    }
    return names;
}

bool AccessibilityBusClient::DoAction(const AccessibleNode& node, const std::string& action) {
    const std::vector<std::string> names = Actions(node);
    // DoAction takes the action's index in the GetActions list, so the name is looked up first;
    // with duplicate names the first one is used.
    const auto found = std::ranges::find(names, action);
    if (found == names.end()) {
        return false;
    }
    bool done = false;
    // The program's own boolean answer is returned, so a refused action gives false without
    // throwing.
    ProxyOf(*bus_, node)
        ->callMethod("DoAction")
        .onInterface(kAction)
        .withArguments(static_cast<std::int32_t>(found - names.begin()))
        .storeResultsTo(done);
    return done;
}

void AccessibilityBusClient::SetValue(const AccessibleNode& node, double value) {
    // No answer is returned; the value is written as the CurrentValue property of the Value
    // interface.
    ProxyOf(*bus_, node)->setProperty("CurrentValue").onInterface(kValue).toValue(value);
}

bool AccessibilityBusClient::SetText(const AccessibleNode& node, const std::string& text) {
    bool done = false;
    ProxyOf(*bus_, node)->callMethod("SetTextContents").onInterface(kEditableText).withArguments(text).storeResultsTo(done);
    return done;
}

}  // namespace orvex::test
