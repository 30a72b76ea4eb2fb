#pragma once
// The lobby against the project's own login and game servers, in-process over loopback, with
// every login-server request they receive recorded; a player reaches the lobby as he would,
// through the start screen's quick start.

#include <mutex>
#include <string>
#include <vector>

#include "HallLayerFixture.h"
#include "core/StoredSettings.h"
#include "net/PacketLayout.h"
#include "server/ServerHost.h"
#include "server/common/Credentials.h"
#include "tests/support/TestAccounts.h"
#include "ui/StartLayer.h"

namespace uitest {

class LobbyServerFixture : public HallLayerFixture {
public:
    using Bytes = std::vector<std::uint8_t>;

protected:
    void SetUp() override
    {
        HallLayerFixture::SetUp();
        zipai_server::ServerHostOptions options;
        options.config.seed = 99;
        options.config.timing.botDelay = std::chrono::milliseconds(0);
        options.config.accounts.credentials = zipai_server::kLightestCredentialLimits;
        options.loginRequestWatcher = [this](const zipai_server::Packet& packet) {
            std::lock_guard<std::mutex> lock(m_requestsMutex);
            m_requests.push_back(packet);
        };
        configure(options);
        std::string error;
        ASSERT_TRUE(host.start(options, error)) << error;
        build_settings::overrideLoginServer("127.0.0.1", host.loginPort());
    }
    void TearDown() override
    {
        HallLayerFixture::TearDown();
        host.stop();
    }

    // What a fixture of its own asks of the servers before they start.
    virtual void configure(zipai_server::ServerHostOptions&) {}

    std::uint32_t createAccount(const std::string& name, std::int32_t gold, std::int32_t coupons = 12)
    {
        zipai_server::NewAccount account = supporttest::testAccount(name, name + "-pw");
        account.gold = gold;
        account.coupons = coupons;
        account.faceId = 4;
        account.gender = 1;
        const std::uint32_t userId = supporttest::createAccount(host.store(), account);
        EXPECT_TRUE(stored_settings::setAccount(name));
        EXPECT_TRUE(stored_settings::setPassword(name + "-pw"));
        return userId;
    }

    // The start screen's quick start: the saved account, or a new guest when none is saved.
    HallLayer* quickStartToTheLobby()
    {
        engine::Scene* next = engine::Scene::create();
        StartLayer* start = StartLayer::create();
        next->addChild(start);
        director().replaceScene(next);
        stepFrames(1);
        for (engine::MenuItem* item : itemsUnder(start))
            if (item->getTag() == StartLayer::kQuickStart) tapNode(item);
        if (!stepUntil([] { return runningLobby() != nullptr; })) return nullptr;
        return runningLobby();
    }

    // A saved account with `gold`, through the start screen into the lobby, which then
    // has `button` pressed; the lobby, or null.
    HallLayer* pressInTheLobbyOf(const std::string& name, std::int32_t gold, int button)
    {
        createAccount(name, gold);
        HallLayer* hall = quickStartToTheLobby();
        if (hall) tapNode(menuButton(hall, button));
        return hall;
    }

    // The requests of one command the login server has received so far.
    std::vector<Bytes> requests(std::uint16_t main, std::uint16_t sub)
    {
        std::lock_guard<std::mutex> lock(m_requestsMutex);
        std::vector<Bytes> found;
        for (const zipai_server::Packet& packet : m_requests)
            if (packet.main == main && packet.sub == sub) found.push_back(packet.payload);
        return found;
    }
    bool receives(std::uint16_t main, std::uint16_t sub, std::size_t count)
    {
        return stepUntil([&] { return requests(main, sub).size() >= count; });
    }
    static Bytes userIdBytes(std::uint32_t userId)
    {
        Bytes bytes(4);
        packet::store32(bytes.data(), userId);
        return bytes;
    }

    bool seatedOnTheServer(std::uint32_t userId)
    {
        bool seated = false;
        host.onGameThread([&](zipai_server::GameServer& server) { seated = server.tableOf(userId) != nullptr; });
        return seated;
    }
    std::uint32_t onlineOnTheGameServer()
    {
        std::uint32_t online = 0;
        host.onGameThread([&](zipai_server::GameServer& server) { online = server.onlineCount(); });
        return online;
    }

    zipai_server::ServerHost host;

private:
    std::mutex m_requestsMutex;
    std::vector<zipai_server::Packet> m_requests;
};

}  // namespace uitest
