#pragma once
// The whole program as run.sh starts it (the desktop host, offscreen, with its own loading,
// input mapping, frame loop and drawing) against the local servers running in this process,
// with a fault relay in front of each server, and a player at the controls who plays only
// through the host's input. Each test gets a fresh data folder, so a fresh device.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "host/autoplay/FrameDriver.h"
#include "host/desktop/DesktopHost.h"
#include "server/ServerHost.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/TempDir.h"

namespace e2etest {

class GameRun : public ::testing::Test {
public:
    using DriverMaker = std::function<std::unique_ptr<autoplay::FrameDriver>(autoplay::InputSink& input)>;

protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(loginProxy.start(error)) << error;
        ASSERT_TRUE(gameProxy.start(error)) << error;
        zipai_server::ServerHostOptions options;
        options.config.seed = 20240601;
        options.config.accounts.credentials = zipai_server::kLightestCredentialLimits;
        options.config.timing.botDelay = std::chrono::milliseconds(150);
        options.advertisedGamePort = gameProxy.port();
        configure(options);
        ASSERT_TRUE(servers.start(options, error)) << error;
        loginProxy.setServerPort(servers.loginPort());
        gameProxy.setServerPort(servers.gamePort());
    }
    void TearDown() override
    {
        loginProxy.stop();
        gameProxy.stop();
        servers.stop();
    }

    // What a test asks of the servers before they start.
    virtual void configure(zipai_server::ServerHostOptions&) {}

    // The client's start: offscreen, at the login relay, `speed` times real time.
    desktop::HostOptions clientOptions(double speed = 1) const
    {
        desktop::HostOptions options;
        options.offscreen = true;
        options.embeddedServers = false;
        options.loginHost = "127.0.0.1";
        options.loginPort = loginProxy.port();
        options.dataDir = data.path();
        options.screenshotDir = data.file("screenshots");
        options.screenshotEvery = 1000000;
        options.speed = speed;
        return options;
    }

    // Runs the program with the driver `make` builds on its input until the driver is done
    // (or fails: the run's exit code 3, its report in output()). The program's exit code.
    int play(const DriverMaker& make, desktop::HostOptions options)
    {
        m_output.str({});
        desktop::DesktopHost host(std::move(options), m_output);
        m_driver = make(host.input());
        host.setFrameDriver(m_driver.get());
        return host.run();
    }
    int play(const DriverMaker& make) { return play(make, clientOptions()); }

    std::string output() const { return m_output.str(); }
    autoplay::FrameDriver* driver() const { return m_driver.get(); }

    supporttest::TempDir data;
    supporttest::FaultProxy loginProxy{0};
    supporttest::FaultProxy gameProxy{0};
    zipai_server::ServerHost servers;

private:
    std::ostringstream m_output;
    std::unique_ptr<autoplay::FrameDriver> m_driver;
};

}  // namespace e2etest
