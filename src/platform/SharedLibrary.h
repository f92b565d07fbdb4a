#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvex::platform {

// File name of the shared library baseName: the name with the platform's suffix and no prefix,
// "hiddriver_1" -> "hiddriver_1.so", as the program's own SHARED targets are built (PREFIX "").
std::string SharedLibraryFileName(std::string_view baseName);

// A shared library loaded at run time, unloaded when the object ends. Loading or resolving
// never throws: a failure leaves an empty result and the system's reason in Error().
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    static SharedLibrary Load(const std::filesystem::path& file);
    // Loads SharedLibraryFileName(baseName) from the library folder of the running program
    // (beside it in the build folder, its own folder when installed: ProgramPaths.h).
    static SharedLibrary LoadFromProgramFolder(std::string_view baseName);

    [[nodiscard]] bool IsLoaded() const { return handle_ != nullptr; }
    // Why the last load or resolve failed, for traces; empty after a success.
    [[nodiscard]] const std::string& Error() const { return error_; }

    // Address of the export name, or null when the library lacks it or is not loaded.
    void* Resolve(const char* name);
    template <typename Function>
    Function* ResolveFunction(const char* name) {
        return reinterpret_cast<Function*>(Resolve(name));
    }

private:
    void Unload();

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace orvex::platform
