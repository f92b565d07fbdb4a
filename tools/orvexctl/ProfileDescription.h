#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "device/model/ProfileRecord.h"
#include "toolkit/LanguageTexts.h"

namespace orvex::cli {

// Names a keyboard usage or mouse-button code as the user sees it.
using UsageNamer = std::function<std::string(std::uint8_t usage)>;

// The profile in words, one setting per line, with button functions in the language of texts.
std::string DescribeProfile(const ProfileRecord& profile, const toolkit::LanguageTexts& texts,
                            const UsageNamer& nameOfUsage);

}  // namespace orvex::cli
