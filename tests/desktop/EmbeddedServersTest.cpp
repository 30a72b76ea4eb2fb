/*
 * Runs the login and game servers inside the test process and checks over real loopback
 * connections that they listen, that the client settings lead to them, and that stopping undoes
 * both. Those settings are process-wide, so an instance that fails to start must leave the values
 * of the running one alone. Started with port 0, the servers report their actual ports through
 * loginPort and gamePort.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/BuildSettings.h"
#include "host/desktop/EmbeddedServers.h"
#include "tests/support/TempDir.h"

using desktop::EmbeddedServers;

namespace {

// Tests only whether a connection can be made; nothing is sent. The descriptor is closed on either
// outcome.
bool acceptsConnections(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Socket addresses take the port and the address in network byte order.
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

TEST(EmbeddedServersTest, StartOnLoopbackPointTheClientThereAndStopCleanly)
{
    supporttest::TempDir data;
    const std::string database = data.file(EmbeddedServers::kDatabaseFileName);
    EmbeddedServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(database, 0, error)) << error;
    const std::uint16_t login = servers.loginPort();
    const std::uint16_t game = servers.gamePort();
    ASSERT_NE(login, 0);
    ASSERT_NE(game, 0);
    EXPECT_TRUE(acceptsConnections(login));
    EXPECT_TRUE(acceptsConnections(game));
    EXPECT_EQ(build_settings::loginServerHost(), "127.0.0.1");
    EXPECT_EQ(build_settings::loginServerPort(), login);
    EXPECT_EQ(::access(database.c_str(), F_OK), 0) << "accounts live in the data folder";

    servers.stop();
    EXPECT_FALSE(servers.isRunning());
    EXPECT_FALSE(acceptsConnections(login));
    EXPECT_FALSE(acceptsConnections(game));
    // Stopping also puts the client's port setting back to the built-in constant.
    EXPECT_EQ(build_settings::loginServerPort(), build_settings::LOGIN_SERVER_PORT);
    servers.stop();  // a second stop is harmless
}

TEST(EmbeddedServersTest, AnAskedForPortInUseIsAClearFailure)
{
    supporttest::TempDir data;
    EmbeddedServers first;
    std::string error;
    ASSERT_TRUE(first.start(data.file("a.db"), 0, error)) << error;

    EmbeddedServers second;
    // Asks for the port the first instance holds but uses its own database file, so the port is
    // the only thing in conflict.
    EXPECT_FALSE(second.start(data.file("b.db"), first.loginPort(), error));
    EXPECT_NE(error.find(std::to_string(first.loginPort())), std::string::npos) << error;
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(acceptsConnections(first.loginPort())) << "the running servers are untouched";
    EXPECT_EQ(build_settings::loginServerPort(), first.loginPort());
}
