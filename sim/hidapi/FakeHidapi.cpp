// The hidapi library as the virtual mouse's channels: same file name, soname and functions as
// the hidraw backend, so a program or driver library built against the real one runs
// unchanged when this one's folder comes first on LD_LIBRARY_PATH. See sim/README.md.

#pragma GCC visibility push(default)
#include <hidapi.h>
#pragma GCC visibility pop

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>

#include "sim/hidapi/SimDevices.h"
#include "sim/hidapi/SimRuntime.h"

// The handle returned by the open calls. It shares the runtime's OpenDevice, so reports queued for
// the channel and its "gone" mark are seen through it. identity points into kSimDevices for the
// fixed strings. error holds the last failure of this handle for hid_error.
struct hid_device_ {
    std::shared_ptr<orvex::sim::OpenDevice> device;
    const orvex::sim::SimDevice* identity = nullptr;
    hid_device_info* info = nullptr;  // made on first request, freed on close
    bool nonblocking = false;
    std::wstring error;
};

namespace {

using orvex::sim::SimDevice;
using orvex::sim::SimRuntime;

// The runtime lives from the first call until hid_exit finds no open device (or the library is
// unloaded); the next call after that starts afresh from the environment.
std::mutex runtimeMutex;
// Created by Runtime() and reset only by hid_exit, both under runtimeMutex.
std::unique_ptr<SimRuntime> runtime;

// Creates the runtime on the first call after start, or after hid_exit dropped it, so the
// environment is read again at that point. The lock makes concurrent first calls build it only
// once. The reference is used after the lock is released.
SimRuntime& Runtime() {
    const std::lock_guard lock(runtimeMutex);
    if (!runtime) {
        runtime = std::make_unique<SimRuntime>(orvex::sim::SimConfigFromEnvironment());
    }
    return *runtime;
}

// Kept per thread for failures that have no handle, such as a failed open; hid_error(nullptr)
// reads the calling thread's copy.
thread_local std::wstring globalError;

// hidapi's initialisation, enumeration and open calls keep global state without a lock of their
// own, so the driver libraries and the program make them under one shared lock. Where the process
// has loaded that lock, a call made without holding it ends the process with the function's name.
void RequireSharedLock(const char* function) {
    // RTLD_NOLOAD finds the lock library only if the process has already loaded it. Otherwise no
    // check is made and the call proceeds.
    void* const lockLibrary = ::dlopen("hiddriver_hidapi_lock.so", RTLD_LAZY | RTLD_NOLOAD);
    if (lockLibrary == nullptr) {
        return;
    }
    using Held = int (*)();
    const auto held = reinterpret_cast<Held>(::dlsym(lockLibrary, "hiddriver_hidapi_lock_held"));
    // A loaded lock library without the query function counts as holding the lock.
    const bool locked = held == nullptr || held() != 0;
    ::dlclose(lockLibrary);
    if (!locked) {
        std::fprintf(stderr, "fake hidapi: %s called without the shared hidapi lock\n", function);
        std::abort();
    }
}

// Stores reason on the handle, or in the thread's globalError when there is no handle. It returns
// -1 so that callers can return its result as hidapi's failure value.
int Fail(hid_device* dev, const wchar_t* reason) {
    (dev != nullptr ? dev->error : globalError) = reason;
    return -1;
}

// Copies are made with malloc so that FreeInfo can release them with free. An empty view gives a
// string holding only the terminator.
char* CopyOf(std::string_view text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

wchar_t* CopyOf(std::wstring_view text) {
    auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(copy, text.data(), text.size());
    copy[text.size()] = L'\0';
    return copy;
}

// calloc zeroes every field not set here, including next, so a single record ends its list. The
// Bluetooth entry reports interface -1 on the Bluetooth bus, and the others report interface 1 on
// USB. The serial is empty, as hid_get_serial_number_string returns.
hid_device_info* NewInfo(const SimDevice& device) {
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    info->path = CopyOf(device.path);
    info->vendor_id = device.vendorId;
    info->product_id = device.productId;
    info->serial_number = CopyOf(std::wstring_view());
    info->release_number = 0x0100;
    info->manufacturer_string = CopyOf(orvex::sim::kManufacturer);
    info->product_string = CopyOf(device.product);
    info->usage_page = orvex::sim::kVendorPage;
    info->usage = 1;
    info->interface_number = device.bluetooth ? -1 : 1;
    info->bus_type = device.bluetooth ? HID_API_BUS_BLUETOOTH : HID_API_BUS_USB;
    return info;
}

// Frees the four strings NewInfo allocates and then the record itself. It does not follow next.
void FreeInfo(hid_device_info* info) {
    std::free(info->path);
    std::free(info->serial_number);
    std::free(info->manufacturer_string);
    std::free(info->product_string);
    std::free(info);
}

// Zero in either id matches any value. For example, (0x1D57, 0) matches both wired (0x2056) and
// receiver (0xFA60).
bool Matches(const SimDevice& device, unsigned short vendorId, unsigned short productId) {
    return (vendorId == 0 || vendorId == device.vendorId) && (productId == 0 || productId == device.productId);
}

// Denial is checked first, so a denied channel fails with "Permission denied" even while plugged.
// Runtime().Open returns null for Bluetooth and for unplugged channels, so the Bluetooth entry can
// be enumerated but not opened here.
hid_device* OpenHandle(const SimDevice& identity) {
    if (Runtime().IsDenied(identity.channel)) {
        Fail(nullptr, L"Permission denied");  // as opening a hidraw node of another user fails
        return nullptr;
    }
    std::shared_ptr<orvex::sim::OpenDevice> device = Runtime().Open(identity.channel);
    if (!device) {
        Fail(nullptr, identity.bluetooth ? L"the Bluetooth mouse is reached over GATT" : L"device not connected");
        return nullptr;
    }
    auto* handle = new hid_device;
    handle->device = std::move(device);
    handle->identity = &identity;
    return handle;
}

// Truncates to maxlen-1 wide characters and always terminates the string. For example, "Orvex
// mouse (wired)" (19 characters) copied with maxlen 6 gives "Orvex" and returns 0.
int CopyString(hid_device* dev, std::wstring_view text, wchar_t* string, size_t maxlen) {
    if (string == nullptr || maxlen == 0) {
        return Fail(dev, L"no room for the string");
    }
    const size_t length = std::min(text.size(), maxlen - 1);
    std::wmemcpy(string, text.data(), length);
    string[length] = L'\0';
    return 0;
}

}  // namespace

extern "C" {

int hid_init(void) {
    RequireSharedLock("hid_init");
    Runtime();
    return 0;
}

// Keeps the runtime while any handle is open, because those handles share its OpenDevice objects.
// Otherwise it destroys the runtime, which closes the control socket and joins the clock thread,
// and the next call builds a new one.
int hid_exit(void) {
    const std::lock_guard lock(runtimeMutex);
    if (runtime && !runtime->HasOpenDevices()) {
        runtime.reset();
    }
    return 0;
}

// Appends through a pointer to the last next field, so the list follows kSimDevices order; it
// returns null when nothing plugged matches. Denied channels are still listed; only opening them
// fails.
hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    RequireSharedLock("hid_enumerate");
    SimRuntime& sim = Runtime();
    hid_device_info* first = nullptr;
    hid_device_info** next = &first;
    for (const SimDevice& device : orvex::sim::kSimDevices) {
        if (Matches(device, vendor_id, product_id) && sim.IsPlugged(device.channel)) {
            *next = NewInfo(device);
            next = &(*next)->next;
        }
    }
    return first;
}

void hid_free_enumeration(hid_device_info* devs) {
    while (devs != nullptr) {
        hid_device_info* next = devs->next;
        FreeInfo(devs);
        devs = next;
    }
}

// The devices report an empty serial, so any non-empty serial_number matches nothing. The first
// plugged match in table order is opened: vendor 0x1D57 with product 0 opens wired when it is
// plugged, and the receiver otherwise.
hid_device* hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t* serial_number) {
    for (const SimDevice& device : orvex::sim::kSimDevices) {
        const bool serialMatches = serial_number == nullptr || *serial_number == L'\0';
        if (Matches(device, vendor_id, product_id) && serialMatches && Runtime().IsPlugged(device.channel)) {
            return OpenHandle(device);
        }
    }
    Fail(nullptr, L"device not found");
    return nullptr;
}

// Matches the exact path whether or not the channel is plugged; OpenHandle then fails for an
// unplugged channel.
hid_device* hid_open_path(const char* path) {
    RequireSharedLock("hid_open_path");
    for (const SimDevice& device : orvex::sim::kSimDevices) {
        if (path != nullptr && device.path == path) {
            return OpenHandle(device);
        }
    }
    Fail(nullptr, L"no such device path");
    return nullptr;
}

int hid_write(hid_device* dev, const unsigned char*, size_t) {
    return Fail(dev, L"the mouse takes feature reports only");
}

// A negative timeout waits without limit and zero checks once. Read returns a byte count, 0 on
// timeout, or one of two sentinels, which are turned into errors here.
int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
    std::optional<std::chrono::milliseconds> timeout;
    if (milliseconds >= 0) {
        timeout = std::chrono::milliseconds(milliseconds);
    }
    const int read = Runtime().Read(*dev->device, std::span(data, length), timeout);
    if (read == SimRuntime::kInterrupted) {
        return Fail(dev, L"Interrupted system call");  // as hidraw's read fails on a signal
    }
    return read == SimRuntime::kGone ? Fail(dev, L"device disconnected") : read;
}

// Nonblocking handles check once without waiting. The others block until a report arrives, the
// device goes, or a signal interrupts the wait.
int hid_read(hid_device* dev, unsigned char* data, size_t length) {
    return hid_read_timeout(dev, data, length, dev->nonblocking ? 0 : -1);
}

int hid_set_nonblocking(hid_device* dev, int nonblock) {
    dev->nonblocking = nonblock != 0;
    return 0;
}

// Returns the whole length on success. False from the runtime means the channel was marked gone.
int hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length) {
    if (data == nullptr || length == 0) {
        return Fail(dev, L"empty report");
    }
    if (!Runtime().SendFeatureReport(*dev->device, std::span(data, length))) {
        return Fail(dev, L"device disconnected");
    }
    return static_cast<int>(length);
}

int hid_get_feature_report(hid_device* dev, unsigned char*, size_t) {
    return Fail(dev, L"the mouse has no feature report to read");
}

int hid_get_input_report(hid_device* dev, unsigned char*, size_t) {
    return Fail(dev, L"the mouse sends its input reports unasked");
}

// Accepts null. Close removes the handle from the runtime's open list, which lets hid_exit drop
// the runtime once the last handle is closed.
void hid_close(hid_device* dev) {
    if (dev == nullptr) {
        return;
    }
    Runtime().Close(dev->device);
    if (dev->info != nullptr) {
        FreeInfo(dev->info);
    }
    delete dev;
}

int hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return CopyString(dev, orvex::sim::kManufacturer, string, maxlen);
}

int hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return CopyString(dev, dev->identity->product, string, maxlen);
}

int hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return CopyString(dev, std::wstring_view(), string, maxlen);
}

// Built on the first call and kept until hid_close, so repeated calls return the same pointer.
hid_device_info* hid_get_device_info(hid_device* dev) {
    if (dev->info == nullptr) {
        dev->info = NewInfo(*dev->identity);
    }
    return dev->info;
}

int hid_get_indexed_string(hid_device* dev, int, wchar_t*, size_t) {
    return Fail(dev, L"the mouse has no indexed strings");
}

// An empty error reads as "Success".
const wchar_t* hid_error(hid_device* dev) {
    const std::wstring& error = dev != nullptr ? dev->error : globalError;
    return error.empty() ? L"Success" : error.c_str();
}

const hid_api_version* hid_version(void) {
    static const hid_api_version version{HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR, HID_API_VERSION_PATCH};
    return &version;
}

const char* hid_version_str(void) { return HID_API_VERSION_STR; }

}  // extern "C"
