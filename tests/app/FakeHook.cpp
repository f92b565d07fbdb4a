// A stand-in for the hook library "Hook": the seven exports record their calls, in order, in a
// log the tests read through fake_hook_calls.

#include <string>

namespace {

std::string& CallLog() {
    static std::string log;
    return log;
}

int Record(const char* call) {
    CallLog() += CallLog().empty() ? call : std::string(",") + call;
    return 1;
}

}  // namespace

#define FAKE_HOOK_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_HOOK_EXPORT int installmousehook() { return Record("installmousehook"); }
FAKE_HOOK_EXPORT int removemousehook() { return Record("removemousehook"); }
FAKE_HOOK_EXPORT int enablemousehook(int /*enable*/) { return Record("enablemousehook"); }
FAKE_HOOK_EXPORT int installhook(const void* /*window*/) { return Record("installhook"); }
FAKE_HOOK_EXPORT int removehook() { return Record("removehook"); }
FAKE_HOOK_EXPORT int enablehook(int /*enable*/) { return Record("enablehook"); }
FAKE_HOOK_EXPORT int mousewheelenable(int /*enable*/) { return Record("mousewheelenable"); }
FAKE_HOOK_EXPORT const char* fake_hook_calls() { return CallLog().c_str(); }
