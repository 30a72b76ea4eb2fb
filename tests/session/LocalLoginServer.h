/*
 * Construction opens an in-memory account store, binds the login server, points the client at the
 * chosen port and only then starts the loop's thread, so a test can connect at once. Destruction
 * stops that loop and joins the thread. Tests reach the accounts through store() while the loop is
 * running.
 */
#pragma once
// The project's login server started in-process on an ephemeral loopback port, with the
// client's build settings pointed at it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "core/BuildSettings.h"
#include "server/common/ServerConfig.h"
#include "server/login/LoginServer.h"
#include "server/net/EventLoop.h"
#include "server/store/AccountStore.h"

namespace sessiontest {

class LocalLoginServer {
public:
    explicit LocalLoginServer(std::uint16_t gamePort = 45678, zipai_server::LoopLimits limits = {}) : m_loop(limits)
    {
        std::string error;
        EXPECT_TRUE(m_store.open(":memory:", error)) << error;
        m_server = std::make_unique<zipai_server::LoginServer>(
            m_loop, m_store, m_config, zipai_server::LoginServer::GameServerInfo{gamePort, [] { return 12u; }});
        EXPECT_TRUE(m_server->prepare());
        m_port = m_server->listen(0);
        EXPECT_NE(m_port, 0);
        build_settings::overrideLoginServer("127.0.0.1", m_port);
        m_thread = std::thread([this] { m_loop.run(); });
    }
    ~LocalLoginServer()
    {
        // Stop comes first because join() returns only after run() has ended, and destroying a
        // joinable std::thread terminates the process.
        m_loop.stop();
        m_thread.join();
    }
    LocalLoginServer(const LocalLoginServer&) = delete;
    LocalLoginServer& operator=(const LocalLoginServer&) = delete;

    zipai_server::AccountStore& store() { return m_store; }
    const zipai_server::ServerConfig& config() const { return m_config; }
    std::uint16_t port() const { return m_port; }

private:
    zipai_server::ServerConfig m_config;
    zipai_server::AccountStore m_store;
    zipai_server::EventLoop m_loop;
    // Declared after the config, store and loop it is built with, so it is destroyed before them.
    std::unique_ptr<zipai_server::LoginServer> m_server;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

}  // namespace sessiontest
