/*
 * Checks the shipped language files EN.xml and CN.xml, and the LanguageTexts loader. The loader
 * checks go through LanguageTexts::Load. Facts the loader hides, such as the order of keys and
 * repeated keys, are read straight from the XML with pugixml. LoadShipped turns a failed load into
 * a test failure and returns an empty set, so the remaining expectations still run. Duplicates and
 * KeysMissingFrom work on the keys this file gathers, and the loader tests write their own small
 * files into a temporary folder.
 */
#include "toolkit/LanguageTexts.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvex::toolkit {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ORVEX_SOURCE_DIR must be defined when this file is compiled, as the folder holding res/lan.
const std::filesystem::path kLanguageFolder = std::filesystem::path(ORVEX_SOURCE_DIR) / "res" / "lan";
const std::filesystem::path kEnglishFile = kLanguageFolder / "EN.xml";
const std::filesystem::path kChineseFile = kLanguageFolder / "CN.xml";

LanguageTexts LoadShipped(const std::filesystem::path& file) {
    std::string error;
    // On failure Load returns no value and fills error, which the ADD_FAILURE below reports.
    std::optional<LanguageTexts> texts = LanguageTexts::Load(file, error);
    if (!texts) {
        ADD_FAILURE() << error;
        // The empty set lets the calling test go on. HasNoEmptyText's ASSERT on an empty set then
        // stops it.
        return {};
    }
    // Moves the texts out of the optional instead of copying them.
    return *std::move(texts);
}

// The keys of a file's <Text> entries in file order, duplicates included: the loader keeps only
// the last of two entries with the same key, so a duplicate would silently hide a text.
std::vector<std::string> KeysInFileOrder(const std::filesystem::path& file) {
    pugi::xml_document document;
    // This is an EXPECT, so a file that cannot be read still returns an empty key list, after the
    // test has failed.
    EXPECT_TRUE(document.load_file(file.c_str())) << file;
    std::vector<std::string> keys;
    // Only <Text> entries that are direct children of the root <Language> count. An entry with no
    // key attribute gives an empty string.
    for (const pugi::xml_node entry : document.child("Language").children("Text")) {
        keys.emplace_back(entry.attribute("key").as_string());
    }
    return keys;
}

// Takes the keys by value and sorts the copy, so equal keys sit next to each other. Searching
// again from at + 1 reports a key once for each extra copy: {a, a, a, b} gives {a, a}.
std::vector<std::string> Duplicates(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> repeated;
    for (auto at = std::adjacent_find(keys.begin(), keys.end()); at != keys.end();
         at = std::adjacent_find(at + 1, keys.end())) {
        repeated.push_back(*at);
    }
    return repeated;
}

// Checks one direction only: the keys of reference that texts lacks. BothHoldTheSameKeys calls it
// both ways.
std::vector<std::string> KeysMissingFrom(const LanguageTexts& texts, const LanguageTexts& reference) {
    std::vector<std::string> missing;
    for (const auto& [key, text] : reference.Entries()) {
        if (!texts.Contains(key)) {
            missing.push_back(key);
        }
    }
    return missing;
}

class ShippedLanguageFileTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ShippedLanguageFileTest, HasNoEmptyText) {
    const LanguageTexts texts = LoadShipped(GetParam());
    // Makes a failed or empty load fail here, so the loop below cannot pass by checking nothing.
    ASSERT_FALSE(texts.Entries().empty());
    for (const auto& [key, text] : texts.Entries()) {
        EXPECT_FALSE(text.empty()) << "key \"" << key << "\"";
        EXPECT_FALSE(key.empty()) << "an entry without a key holds \"" << text << "\"";
    }
}

TEST_P(ShippedLanguageFileTest, HoldsTheKeysTheProgramLooksUp) {
    // Keys with a special character or a fixed role: message boxes, composed labels, key names.
    static const char* const kKeys[] = {
        "warning_title_text", "one_click_text",   "no_device_text",     "left_click_text",
        "assign_macro_text",  "keyboard_ctrl_text", "keyboard_win_text", "charging_text",
        "sleep_timer_2_text", "prate_4_text",     "mouse_name_text",    "add_profile_text",
        "add_macro_text",     "stop_recording_text", "key_down_action", "key_Num_.",
        "key_Num_*",          "key_Print Scr",    "key_\\",             "`",
        "Kana/Roma",          "L_Button",         "Forward_Button",
    };
    // Each key must be present. These keys include characters such as "*", "." and a backslash,
    // and some have no "_text" ending.
    const LanguageTexts texts = LoadShipped(GetParam());
    for (const char* key : kKeys) {
        EXPECT_TRUE(texts.Contains(key)) << "key \"" << key << "\"";
    }
}

TEST_P(ShippedLanguageFileTest, HasNoDuplicateKey) {
    // Reads the raw file, because the loaded texts have already folded repeated keys into one.
    EXPECT_THAT(Duplicates(KeysInFileOrder(GetParam())), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(EnglishAndChinese, ShippedLanguageFileTest, ::testing::Values(kEnglishFile, kChineseFile),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& file) {
                             // Names each instance after the file's stem, EN or CN.
                             return file.param.stem().string();
                         });

TEST(LanguageFilesTest, BothHoldTheSameKeys) {
    const LanguageTexts english = LoadShipped(kEnglishFile);
    const LanguageTexts chinese = LoadShipped(kChineseFile);
    EXPECT_THAT(KeysMissingFrom(chinese, english), IsEmpty()) << "in EN.xml but not in CN.xml";
    EXPECT_THAT(KeysMissingFrom(english, chinese), IsEmpty()) << "in CN.xml but not in EN.xml";
}

TEST(LanguageFilesTest, BothListTheKeysInTheSameOrder) {
    const std::vector<std::string> english = KeysInFileOrder(kEnglishFile);
    const std::vector<std::string> chinese = KeysInFileOrder(kChineseFile);
    // The four-iterator mismatch stops at the shorter list's end. Both iterators at their ends
    // means the same length and the same keys in the same order.
    const auto [inEnglish, inChinese] = std::mismatch(english.begin(), english.end(), chinese.begin(), chinese.end());
    EXPECT_TRUE(inEnglish == english.end() && inChinese == chinese.end())
        << "first difference at entry " << (inEnglish - english.begin()) << ": EN.xml has \""
        << (inEnglish == english.end() ? "" : *inEnglish) << "\", CN.xml has \""
        << (inChinese == chinese.end() ? "" : *inChinese) << "\"";
}

// The loader on small files written to a folder of the test's own.
class LanguageTextsLoadTest : public ::testing::Test {
protected:
    // Binary mode writes the bytes as given, with no newline translation, and returns the path for
    // Load.
    [[nodiscard]] std::filesystem::path Write(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    test::TempDir folder_;
};

TEST_F(LanguageTextsLoadTest, ReadsEscapedAndChineseTexts) {
    // In XML a backslash is a plain character, while &amp;, &lt; and &gt; are decoded by the
    // parser in keys as well as in texts.
    const std::filesystem::path file = Write("tiny.xml",
                                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<Language id=\"CN\" name=\"简体中文\">\n"
                                             "  <!-- a comment -->\n"
                                             "  <Text key=\"key_\\\">\\</Text>\n"
                                             "  <Text key=\"fish &amp; chips\">&lt;鱼&gt;</Text>\n"
                                             "</Language>\n");
    std::string error;
    const std::optional<LanguageTexts> texts = LanguageTexts::Load(file, error);
    ASSERT_TRUE(texts) << error;
    EXPECT_EQ(texts->Entries().size(), 2U);
    EXPECT_EQ(texts->Text("key_\\"), "\\");
    EXPECT_EQ(texts->Text("fish & chips"), "<鱼>");
    EXPECT_FALSE(texts->Contains("warning_title_text"));
    // An absent key gives an empty text rather than an error.
    EXPECT_EQ(texts->Text("warning_title_text"), "");
}

struct BadFileCase {
    const char* name;
    std::optional<std::string> content;  // nothing: the file is not created
    const char* reason;
};

// Lets gtest print a failing case by its name.
void PrintTo(const BadFileCase& bad, std::ostream* out) { *out << bad.name; }

class LanguageTextsBadFileTest : public LanguageTextsLoadTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(LanguageTextsBadFileTest, FailsNamingTheFileAndTheReason) {
    const BadFileCase& bad = GetParam();
    // A case with no content points at a file that is never written.
    const std::filesystem::path file = bad.content ? Write("bad.xml", *bad.content) : folder_ / "absent.xml";
    std::string error;
    EXPECT_FALSE(LanguageTexts::Load(file, error));
    // The error must name both the path and the reason. The reasons are matched as substrings, so
    // the loader may wrap them in text of its own.
    EXPECT_THAT(error, HasSubstr(file.string()));
    EXPECT_THAT(error, HasSubstr(bad.reason));
}

// A missing file, two kinds of malformed XML, and well-formed XML whose root is not <Language>.
// The test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageTextsBadFileTest,
    ::testing::Values(
        BadFileCase{"Missing", std::nullopt, "not found"},
        BadFileCase{"UnquotedAttribute", "<Language id=EN><Text key=\"a\">A</Text></Language>", "element attribute"},
        BadFileCase{"Truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language id=\"EN\"><Text key=\"a\">A</Te",
                    "Start-end tags mismatch"},
        BadFileCase{"WithoutLanguage", "<Strings><Text key=\"a\">A</Text></Strings>", "no <Language> element"}),
    [](const ::testing::TestParamInfo<BadFileCase>& bad) { return std::string(bad.param.name); });

}  // namespace
}  // namespace orvex::toolkit
