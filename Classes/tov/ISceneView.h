#pragma once
// The view half of the table as its controller sees it. The table's root view implements it;
// the controller hands it the shared record, every view message of the logic and every change
// of a seated player, and never calls anything else of it.

#include <cstdint>
#include <string>

#include "entity/UserData.h"

namespace engine {
class Node;
}
struct SceneData;

class ISceneView {
public:
    // The node the controller adds to its scene (and so keeps alive).
    virtual engine::Node* viewNode() = 0;
    virtual void setData(SceneData& data) = 0;
    // A view message (LOGIC_MESSAGE).
    virtual void onLogicUpdata(int message) = 0;
    // A seated player changed: his status, view seat, face picture, record and user id (0 for
    // the local player's own panel).
    virtual void SetUserState(uint8_t status, uint16_t seat, const std::string& face, const tagUserData& user,
                              uint32_t userId) = 0;

protected:
    ~ISceneView() = default;
};
