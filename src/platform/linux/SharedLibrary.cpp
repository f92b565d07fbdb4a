/*
 * Wraps the dynamic loader: a SharedLibrary owns one dlopen handle, closes it on destruction or
 * move-assignment, and keeps the last loader message in error_ for callers to read after Load or
 * Resolve fails.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

#include "platform/ProgramPaths.h"

namespace orvex::platform {
namespace {

std::string LastLoaderError(std::string_view fallback) {
    const char* error = ::dlerror();
    return error != nullptr ? std::string(error) : std::string(fallback);
}

}  // namespace

std::string SharedLibraryFileName(std::string_view baseName) {
    return std::string(baseName) + ".so";
}

SharedLibrary::~SharedLibrary() {
    Unload();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

SharedLibrary SharedLibrary::Load(const std::filesystem::path& file) {
    SharedLibrary library;
    // RTLD_NOW binds every symbol at load time, so missing dependencies fail here rather than at a
    // first call; RTLD_LOCAL keeps the library's symbols away from later loads.
    library.handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.handle_ == nullptr) {
        library.error_ = LastLoaderError("cannot load " + file.string());
    }
    return library;
}

SharedLibrary SharedLibrary::LoadFromProgramFolder(std::string_view baseName) {
    return Load(RunningProgramFolders().libraries / SharedLibraryFileName(baseName));
}

void* SharedLibrary::Resolve(const char* name) {
    if (handle_ == nullptr) {
        error_ = "no library loaded to resolve " + std::string(name);
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    error_ = address != nullptr ? std::string() : LastLoaderError(std::string(name) + " is null");
    return address;
}

void SharedLibrary::Unload() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace orvex::platform
