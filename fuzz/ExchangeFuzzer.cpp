// The exchange imports: the input's first byte picks a profile or a macro file, the rest is the
// file, imported into lists that already hold a record of the same name. Only a file of exactly
// one record is taken, and only a sound profile; anything else changes nothing.

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "device/model/ProfileChecks.h"
#include "device/model/TextField.h"
#include "storage/Exchange.h"
#include "storage/ProfileStore.h"
#include "storage/RecordNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    if (size < 1) {
        return 0;
    }
    const std::filesystem::path file = fuzz::ScratchFolder() / "exchange";
    fuzz::WriteFile(file, std::span(data + 1, size - 1));
    storage::ProfileList profiles;
    storage::CreateDefaultProfile(profiles, u"Profile");
    storage::MacroLibrary macros;
    std::string error;
    if ((data[0] & 1) == 0) {
        const auto imported = storage::ImportProfile(file, profiles, macros, error);
        fuzz::Require(imported ? imported->index == 1 && macros.Size() == imported->macrosAdded &&
                                     CheckProfile(profiles.At(1)).Sound()
                               : profiles.Size() == 1 && macros.Empty() && !error.empty());
    } else {
        const auto first = storage::ImportMacro(file, macros, error);
        const auto second = storage::ImportMacro(file, macros, error);
        fuzz::Require(first ? second && !storage::SameNameIgnoringCase(storage::NameOf(macros.At(0)),
                                                                      storage::NameOf(macros.At(1)))
                            : !second && macros.Empty());
    }
    return 0;
}
