#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvex::toolkit {

// What a program asks the system's file dialog for (FrontEnd::ChooseFile): a file to read, which
// must exist, or a file to write, whose folder must exist and which the user confirms replacing.
struct FileDialogRequest {
    enum class Purpose { Open, Save };

    Purpose purpose = Purpose::Open;
    // The dialog's one filter, selected: the description it shows and its patterns ("*.pro").
    std::string filterDescription;
    std::vector<std::string> patterns;
    // Save: the suffix given to a name typed without one ("pro").
    std::string defaultSuffix;
    // Where the dialog starts; empty: the system's choice.
    std::filesystem::path startFolder;
    // The file name the dialog offers, in startFolder; empty: none.
    std::string suggestedName;
};

}  // namespace orvex::toolkit
