#pragma once
// Everything the two local servers are tuned by. The defaults make a playable economy; tests
// shorten the timers and fix the seed.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/LoginProtocol.h"

namespace zipai_server {

struct Economy {
    int32_t startingGold = 5000;
    int32_t startingCoupons = 0;
    // Gold needed for room levels 1..7; below the first a player is bankrupt.
    std::array<int32_t, protocol::LEVEL_COUNT> levelThresholds{1000, 10000, 50000, 100000, 500000, 1000000, 5000000};
    // Cell score of a table by the human player's level 0..7.
    std::array<int32_t, 8> cellScores{10, 10, 50, 100, 500, 1000, 2000, 5000};
    int32_t reliefGold = 2000;
    int32_t phoneBindReward = 2000;
    int32_t gamesPerGiftBox = 3;
    // Coupon prices of the four exchange tiers (phone cards of 10, 30, 50 and 100).
    std::array<uint32_t, protocol::COUPON_TIERS> couponPrices{100, 300, 500, 1000};
    // QQ coins granted by the tiers the QQ page uses (0, 2, 3).
    std::array<uint32_t, protocol::COUPON_TIERS> qqCoins{10, 0, 50, 100};
    int32_t goldPerCoupon = 10;
    int32_t handsPerTask = 5;
    int32_t taskRewardGold = 200;
    // The desktop's payment sandbox: the gold a pretend purchase credits per unit of its
    // amount, and the largest amount it takes.
    int32_t sandboxGoldPerUnit = 10000;
    int32_t sandboxLargestAmount = 1000;
};

struct TableTiming {
    std::chrono::milliseconds botDelay{800};
    std::chrono::milliseconds outCardTimeout{15000};
    std::chrono::milliseconds operateTimeout{15000};
    std::chrono::milliseconds continueTimeout{5000};
    // The pause the clients take for the deal animation before the first card is played
    // (told to them in the deal, answered by their prefetch messages).
    std::chrono::seconds dealPause{2};
    // How long a player who lost his connection during a hand keeps his turns to himself before
    // the table plays for him at bot speed.
    std::chrono::milliseconds offlineGrace{0};
};

// What one server's connection loop allows each client, and how many clients at once.
struct LoopLimits {
    // Lowered at start to fit under the process's descriptor limit.
    size_t maxConnections = 1024;
    // From one peer address; beyond it that peer's oldest connection not logged in is closed.
    size_t maxConnectionsPerPeer = 32;
    size_t maxPendingOutput = 1 << 20;  // bytes a client may leave unread before it is dropped
    size_t maxPacketsPerSecond = 400;  // beyond this a client is flooding
    std::chrono::milliseconds keepAliveInterval{20000};
    std::chrono::milliseconds silenceLimit{65000};  // no byte at all for this long: dropped
    // From a packet's first byte to its last; a trickle of bytes does not extend it.
    std::chrono::milliseconds packetDeadline{10000};
    // From connecting to a successful login; a client logs in at once, or is not one.
    std::chrono::milliseconds loginDeadline{30000};
};

// What one password hash costs. The defaults are libsodium's interactive limits (2 passes over
// 64 MiB, about 60 ms on one core here); tests lower them so that hundreds of logins stay quick.
struct CredentialLimits {
    unsigned long long passes = 2;
    size_t memoryBytes = size_t{64} << 20;
};

// The cheapest hash the library accepts, for tests.
constexpr CredentialLimits kLightestCredentialLimits{1, 8192};

// How password guessing is slowed down (see LoginThrottle).
struct LoginLimits {
    int failuresPerConnection = 3;  // then the connection is closed
    int failuresBeforeBackOff = 5;  // per account
    std::chrono::milliseconds firstBackOff{1000};  // doubles with every further failure
    std::chrono::milliseconds longestBackOff{5 * 60 * 1000};
    std::chrono::milliseconds forgetAfter{15 * 60 * 1000};  // no failure for this long: counting starts over
    // A login refused unchecked is answered this late, so a guesser's connections are tied up
    // instead of cycling as fast as the loop can answer.
    std::chrono::milliseconds refusalDelay{1000};
    size_t trackedAccounts = 100000;
    // Wrong logins are logged one by one up to this many per interval, then summed up.
    size_t loggedPerInterval = 5;
    std::chrono::milliseconds logInterval{10000};
};

struct AccountRules {
    CredentialLimits credentials;
    size_t hashThreads = 1;  // per server
    size_t hashQueue = 64;  // hashes waiting beyond this are refused as "busy"
    LoginLimits logins;
    // Every new account comes with free gold, so their creation is limited.
    size_t accountsPerDevicePerDay = 5;
    size_t registrationsPerAddressPerHour = 20;
    // Requests that carry only a user id (phone binding, the exchange history) are answered for
    // a peer address that proved the account's password within this time.
    std::chrono::seconds signInLasts{24 * 60 * 60};
};

// What the room tells a table besides the hand: notices, match offers, big winners, task
// progress, and the faces and phrases of the bots.
struct TableTalk {
    // One of these, in turn, at the start of every hand.
    std::vector<std::string> handNotices{"文明游戏，理性娱乐，祝您牌运亨通！", "每完成五局牌局任务，即可获得金币奖励！",
                                         "奖券可在大厅兑换话费和Q币，快去看看吧！"};
    // A hand that wins at least this much gold is announced to the table as a big win.
    int32_t bigWinnerGold = 1000;
    // Every this many hands of a player he is offered a match; 0: never.
    int32_t handsPerMatchOffer = 6;
    // After a hand a bot who won shows a face, and one who lost says a phrase, each with this
    // chance; a bot answers a player's phrase with a face with this chance too.
    double botExpressionChance = 0.5;
    std::chrono::milliseconds botAnswerDelay{1500};
};

struct ServerConfig {
    Economy economy;
    TableTiming timing;
    AccountRules accounts;
    uint64_t seed = 0;  // 0: seeded from the clock
    std::string noticeText = "欢迎来到字牌世界，祝您游戏愉快！";
    std::string configText = "字牌";
    uint32_t configValue = 1;
    TableTalk talk;
    // Players seated together at a table, bots taking the other chairs: a player who asks for
    // a table waits until this many have asked.
    size_t humansPerTable = 1;
};

// The room level of a gold amount: the highest level whose threshold it reaches, 0 below all.
int levelOfGold(const Economy& economy, int32_t gold);

}  // namespace zipai_server
