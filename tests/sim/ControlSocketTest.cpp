/*
 * Tests ControlServer, which listens on a Unix-domain stream socket at a path and answers each
 * line with the handler it was given, and SendControlCommand, the client that sends one line and
 * returns the answer or nullopt. Connections are served one after another. Destroying the server
 * removes its socket file even while a client is connected. An old socket left at the path is
 * replaced, but any other kind of file makes the server refuse to listen.
 */
#include "sim/ControlSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>

#include "support/TempDir.h"

namespace orvex::sim {
namespace {

// A handler whose answer plainly depends on the line, so each reply can be matched to what was
// sent. The cast to unsigned char keeps toupper defined for bytes above 127.
std::string Shout(std::string_view line) {
    std::string answer(line);
    for (char& c : answer) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return answer;
}

enum class SocketEnd { Client, Server };

// A socket connected to path (client) or bound to it (server), that then says nothing.
int SilentSocket(const std::filesystem::path& path, SocketEnd end) {
    // The address is zero-filled and the copy stops one byte short, so sun_path always stays
    // terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const auto* generic = reinterpret_cast<const sockaddr*>(&address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(end == SocketEnd::Server ? ::bind(fd, generic, sizeof address) : ::connect(fd, generic, sizeof address), 0);
    return fd;
}

TEST(ControlSocket, EachLineGetsItsAnswer) {
    const test::TempDir folder;
    const ControlServer server(folder / "control", Shout);
    ASSERT_TRUE(server.Listening());
    EXPECT_EQ(SendControlCommand(folder / "control", "plug wired"), "PLUG WIRED");
    EXPECT_EQ(SendControlCommand(folder / "control", "dpi-stage 3"), "DPI-STAGE 3");
}

TEST(ControlSocket, ServesOneConnectionAfterAnother) {
    const test::TempDir folder;
    const ControlServer server(folder / "control", Shout);
    // Connects and hangs up without sending anything. The server must drop that connection and
    // still answer the next one.
    const int idle = SilentSocket(folder / "control", SocketEnd::Client);
    ::close(idle);
    EXPECT_EQ(SendControlCommand(folder / "control", "next"), "NEXT");
}

TEST(ControlSocket, StopsWhileAClientIsConnectedAndRemovesTheSocket) {
    const test::TempDir folder;
    auto server = std::make_unique<ControlServer>(folder / "control", Shout);
    const int idle = SilentSocket(folder / "control", SocketEnd::Client);
    // The server is destroyed before the idle client closes. If the destructor waited on that
    // client, the test would hang here.
    server.reset();
    ::close(idle);
    EXPECT_FALSE(std::filesystem::exists(folder / "control"));
    // With the socket file gone, the client gets nullopt instead of an answer.
    EXPECT_EQ(SendControlCommand(folder / "control", "anyone?"), std::nullopt);
}

TEST(ControlSocket, ReplacesAStaleSocketButNotOtherFiles) {
    const test::TempDir folder;
    ::close(SilentSocket(folder / "control", SocketEnd::Server));  // left behind by a process that died
    const ControlServer server(folder / "control", Shout);
    EXPECT_TRUE(server.Listening());

    std::ofstream(folder / "notes.txt") << "keep me";
    // A regular file already at the path is left alone, and the server does not listen.
    const ControlServer refused(folder / "notes.txt", Shout);
    EXPECT_FALSE(refused.Listening());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "notes.txt"));
}

}  // namespace
}  // namespace orvex::sim
