#pragma once
// A table without sockets: the fake host keeps every message per chair and runs the table's
// timers in virtual time, checking after each step that no card was lost or duplicated.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "server/game/Table.h"

struct SentMessage {
    uint16_t chair;
    uint16_t sub;
    std::vector<uint8_t> payload;
};

class FakeTableHost : public zipai_server::TableHost {
public:
    void sendToChair(uint16_t chair, uint16_t sub, const std::vector<uint8_t>& payload) override
    {
        messages.push_back({chair, sub, payload});
    }
    uint64_t schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        uint64_t id = ++lastTimer;
        timers.emplace(std::make_pair(now + delay.count(), id), std::move(task));
        return id;
    }
    void cancel(uint64_t timer) override
    {
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->first.second == timer) {
                timers.erase(it);
                return;
            }
    }
    void handEnded(const zipai_server::HandSummary& summary) override { ended.push_back(summary); }

    // Runs due timers in time order until none is left or `steps` ran; checks the cards.
    void run(const zipai_server::Table& table, size_t steps = 100000)
    {
        while (!timers.empty() && steps-- > 0) {
            auto first = timers.begin();
            now = first->first.first;
            auto task = std::move(first->second);
            timers.erase(first);
            task();
            ASSERT_TRUE(table.cardsAccountedFor());
        }
    }

    // The messages of one sub sent to a chair, in order.
    std::vector<SentMessage> to(uint16_t chair, uint16_t sub) const
    {
        std::vector<SentMessage> found;
        for (const auto& m : messages)
            if (m.chair == chair && m.sub == sub) found.push_back(m);
        return found;
    }

    std::vector<SentMessage> messages;
    std::vector<zipai_server::HandSummary> ended;
    std::map<std::pair<int64_t, uint64_t>, std::function<void()>> timers;
    int64_t now = 0;
    uint64_t lastTimer = 0;
};

// Deals chosen cards: the given hands and stock head, the rest of the deck spread so that no
// unplanned four alike lands in one hand.
class DeckBuilder {
public:
    DeckBuilder& hand(uint16_t chair, std::vector<uint8_t> cards)
    {
        m_hands[chair] = std::move(cards);
        return *this;
    }
    DeckBuilder& firstCard(uint8_t card)
    {
        m_first = card;
        return *this;
    }
    DeckBuilder& stock(std::vector<uint8_t> cards)
    {
        m_stock = std::move(cards);
        return *this;
    }
    std::array<uint8_t, zipai_server::kDeckCards> build() const;

private:
    std::map<uint16_t, std::vector<uint8_t>> m_hands;
    std::optional<uint8_t> m_first;
    std::vector<uint8_t> m_stock;
};
