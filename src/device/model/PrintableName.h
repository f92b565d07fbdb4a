#pragma once

#include <string>
#include <string_view>

namespace orvex {

// A name as the programs print it on a terminal (orvexctl's output, the program's messages on
// its error output), in UTF-8. Names come from stores, files and other programs:
// printed as they are, one could clear the terminal or set its title (C0 and C1 controls, DEL),
// split its line of output in two, or show as another name (bidirectional controls). Those
// characters are printed as escapes instead, \xHH up to U+00FF and \uHHHH above, and the
// backslash as \\, so that every printed name reads back to exactly one name.
std::string PrintableName(std::u16string_view name);
// The same for a UTF-8 name; malformed sequences print as U+FFFD.
std::string PrintableName(std::string_view name);

}  // namespace orvex
