// CONFIG.ini: the language setting read from any text, a value written back into it, and the
// integer conversion of its values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "app/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex::app;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IniText ini(text);
    if (const auto value = ini.Value("SETTING", "lanId")) {
        IniInteger(*value, 2);
    }
    ini.SetValue("SETTING", "lanId", "1");
    orvex::fuzz::Require(IniText(ini.Text()).Value("SETTING", "lanId") == "1");
    IniInteger(text, 0);
    return 0;
}
