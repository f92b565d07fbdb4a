#pragma once

// A client of the accessibility bus (AT-SPI over D-Bus), as a screen reader is: it reads the
// tree of accessible objects that programs publish, their roles, names, states and values, and
// acts on them (press, toggle, set a value, set a text).
//
// Its calls block until the program answers. A program of the same process answers on its
// user-interface thread, so the calls must come from another thread while that one runs its
// event loop; one client is used by one thread at a time.

#include <sdbus-c++/IConnection.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvex::test {

// An object of the tree: the bus name of its program and its object path.
struct AccessibleNode {
    std::string bus;
    std::string path;
    friend bool operator==(const AccessibleNode&, const AccessibleNode&) = default;
};

// The states a test looks at, with their numbers on the bus.
enum class AccessibleState : std::uint32_t {
    Checked = 4,
    Collapsed = 5,
    Expandable = 9,
    Expanded = 10,
    Selected = 23,
};

class AccessibilityBusClient {
public:
    // Connects to the accessibility bus that the session bus's launcher names (starting it when
    // it does not run yet). Throws sdbus::Error when there is none.
    AccessibilityBusClient();
    ~AccessibilityBusClient();
    AccessibilityBusClient(const AccessibilityBusClient&) = delete;
    AccessibilityBusClient& operator=(const AccessibilityBusClient&) = delete;

    // The program registered under applicationName, if it is.
    [[nodiscard]] std::optional<AccessibleNode> Application(const std::string& applicationName);

    [[nodiscard]] std::vector<AccessibleNode> Children(const AccessibleNode& node);
    [[nodiscard]] std::optional<AccessibleNode> Parent(const AccessibleNode& node);
    // The role as the bus words it: "push button", "radio button", "dialog", "menu item", ...
    [[nodiscard]] std::string Role(const AccessibleNode& node);
    [[nodiscard]] std::string Name(const AccessibleNode& node);
    [[nodiscard]] bool Has(const AccessibleNode& node, AccessibleState state);

    // The object and every descendant, parents before children, with their roles and names.
    struct Entry {
        AccessibleNode node;
        std::string role;
        std::string name;
    };
    [[nodiscard]] std::vector<Entry> Tree(const AccessibleNode& root);

    // The names of the actions the object offers, and doing one; false when it has no such
    // action or the program refused it.
    [[nodiscard]] std::vector<std::string> Actions(const AccessibleNode& node);
    bool DoAction(const AccessibleNode& node, const std::string& action);

    // Sets a value (a slider's) or a text (an edit's) as assistive technology does; SetText is
    // false when the program refused it.
    void SetValue(const AccessibleNode& node, double value);
    bool SetText(const AccessibleNode& node, const std::string& text);

private:
    std::unique_ptr<sdbus::IConnection> bus_;
};

}  // namespace orvex::test
