// Preloaded into bluetoothd where the kernel has no Bluetooth support: the daemon's socket on the
// kernel's management channel becomes one end of a local socket pair, and a thread of this
// library answers on the other end as a kernel without controllers would. The daemon then runs
// with no adapter. Every other socket is left to the kernel.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int kBluetoothFamily = 31;  // AF_BLUETOOTH
constexpr int kHciProtocol = 1;       // BTPROTO_HCI
constexpr int kSocketTypeMask = 0xF;  // the type without SOCK_NONBLOCK and SOCK_CLOEXEC

// Management commands and events, all little-endian: a header of opcode (or event code),
// controller index and parameter length, then the parameters.
constexpr std::uint16_t kReadVersion = 0x0001;
constexpr std::uint16_t kReadCommands = 0x0002;
constexpr std::uint16_t kReadIndexList = 0x0003;
constexpr std::uint16_t kCommandComplete = 0x0001;
constexpr std::uint16_t kCommandStatus = 0x0002;
constexpr std::uint8_t kSuccess = 0x00;
constexpr std::uint8_t kUnknownCommand = 0x01;
constexpr std::size_t kHeaderSize = 6;
// The interface version a kernel of Debian 12's time reports: 1.22.
constexpr std::uint8_t kVersion = 1;
constexpr std::uint16_t kRevision = 22;

using Packet = std::vector<std::uint8_t>;

// The daemon's end of the management socket; -1 until it is made.
std::atomic<int> daemonEnd{-1};

void AppendWord(Packet& packet, std::uint16_t word) {
    packet.push_back(static_cast<std::uint8_t>(word & 0xFF));
    packet.push_back(static_cast<std::uint8_t>(word >> 8));
}

std::uint16_t WordAt(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The event answering a command: its completion with these return parameters, or its refusal.
Packet Answer(std::uint16_t opcode, std::uint16_t index) {
    Packet parameters;
    AppendWord(parameters, opcode);
    std::uint16_t event = kCommandComplete;
    switch (opcode) {
        case kReadVersion:
            parameters.push_back(kSuccess);
            parameters.push_back(kVersion);
            AppendWord(parameters, kRevision);
            break;
        case kReadCommands:
            parameters.push_back(kSuccess);
            AppendWord(parameters, 0);  // no commands listed
            AppendWord(parameters, 0);  // no events listed
            break;
        case kReadIndexList:
            parameters.push_back(kSuccess);
            AppendWord(parameters, 0);  // no controllers
            break;
        default:
            event = kCommandStatus;
            parameters.push_back(kUnknownCommand);
            break;
    }
    Packet packet;
    AppendWord(packet, event);
    AppendWord(packet, index);
    AppendWord(packet, static_cast<std::uint16_t>(parameters.size()));
    packet.insert(packet.end(), parameters.begin(), parameters.end());
    return packet;
}

// Answers every command that arrives on the kernel's end until the daemon closes its end.
void ServeCommands(int kernelEnd) {
    std::array<std::uint8_t, 1024> command{};
    for (;;) {
        const ssize_t length = ::read(kernelEnd, command.data(), command.size());
        if (length <= 0) {
            break;
        }
        if (static_cast<std::size_t>(length) < kHeaderSize) {
            continue;
        }
        const Packet answer = Answer(WordAt(command.data()), WordAt(command.data() + 2));
        if (::write(kernelEnd, answer.data(), answer.size()) < 0) {
            break;
        }
    }
    ::close(kernelEnd);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int socket(int domain, int type, int protocol) {
    if (domain != kBluetoothFamily || (type & kSocketTypeMask) != SOCK_RAW || protocol != kHciProtocol) {
        return static_cast<int>(::syscall(SYS_socket, domain, type, protocol));
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        return -1;
    }
    // Only the daemon's end takes the flags it asked for: the kernel's end blocks on its reads.
    if ((type & SOCK_NONBLOCK) != 0) {
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    }
    daemonEnd = ends[0];
    std::thread(ServeCommands, ends[1]).detach();
    return ends[0];
}

// Binding the management socket to the control channel needs nothing more here.
extern "C" __attribute__((visibility("default"))) int bind(int descriptor, const sockaddr* address,
                                                            socklen_t length) {
    if (descriptor == daemonEnd) {
        return 0;
    }
    return static_cast<int>(::syscall(SYS_bind, descriptor, address, length));
}
