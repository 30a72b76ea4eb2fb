#pragma once
// The view half of a table as the tests see it: it shows nothing and records every view
// message and every seat change it is told, in order, so a test can read what the logic said.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "tov/ISceneView.h"
#include "tov/SceneData.h"

namespace tovtest {

struct SeatChange {
    uint8_t status = 0;
    uint16_t seat = 0;
    std::string face;
    uint32_t recordUserId = 0;
    uint32_t userId = 0;
};

class RecordingView : public engine::Layer, public ISceneView {
public:
    static RecordingView* create() { return finishCreate(new RecordingView()); }

    engine::Node* viewNode() override { return this; }
    void setData(SceneData& data) override { m_pData = &data; }
    void onLogicUpdata(int message) override { m_messages.push_back(message); }
    void SetUserState(uint8_t status, uint16_t seat, const std::string& face, const tagUserData& user,
                      uint32_t userId) override
    {
        m_seatChanges.push_back({status, seat, face, user.dwUserID, userId});
    }

    SceneData* data() const { return m_pData; }
    const std::vector<int>& messages() const { return m_messages; }
    const std::vector<SeatChange>& seatChanges() const { return m_seatChanges; }
    void clear()
    {
        m_messages.clear();
        m_seatChanges.clear();
        m_taken = 0;
    }
    // The messages since the last call, for a player who answers them.
    std::vector<int> takeNew()
    {
        std::vector<int> fresh(m_messages.begin() + static_cast<std::ptrdiff_t>(m_taken), m_messages.end());
        m_taken = m_messages.size();
        return fresh;
    }

private:
    RecordingView() = default;

    SceneData* m_pData = nullptr;
    std::vector<int> m_messages;
    std::vector<SeatChange> m_seatChanges;
    size_t m_taken = 0;
};

}  // namespace tovtest
