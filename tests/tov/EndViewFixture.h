#pragma once
// The table views of the end of a hand and of the seats on a bare table: the level thresholds
// of the local servers, the local player seated on chair 1 (so chairs 0, 1, 2 are view seats
// 0, 1, 2), and small readers of the node tree.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ScreenHelpers.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/LoginProtocol.h"
#include "tests/tov/ViewFixture.h"

namespace tovtest {

class EndViewFixture : public ViewFixture {
protected:
    static constexpr int32_t kThresholds[7] = {1000, 10000, 50000, 100000, 500000, 1000000, 5000000};
    static constexpr uint16_t kMyChair = 1;

    void SetUp() override
    {
        ViewFixture::SetUp();
        protocol::CMD_GP_UserLevelResult levels;
        levels.dwKindID = 0;
        for (int i = 0; i < 7; ++i) levels.lValues[i + 1] = kThresholds[i];
        const std::vector<uint8_t> bytes = levels.encode();
        EntityMgr::instance()->getMsgDispatch()->onEventTcpLoginRead(
            CMD_Command{protocol::MDM_GP_USER, protocol::SUB_GP_USER_LEVEL}, bytes.data(), bytes.size());
        EntityMgr::instance()->getRoomFrame()->setMeUserItem(new CUserItem(user(1001, "me", 20000, kMyChair)));
    }

    static tagUserData user(uint32_t id, const char* name, int32_t gold, uint16_t chair, uint16_t face = 2,
                            uint8_t gender = 1)
    {
        tagUserData record{};
        record.dwUserID = id;
        record.wFaceID = face;
        record.cbGender = gender;
        record.lGold = gold;
        record.wTableID = 7;
        record.wChairID = chair;
        record.cbUserStatus = 5;
        std::strncpy(record.szName, name, sizeof record.szName - 1);
        return record;
    }

    // Whether `node` is a sprite showing the picture `name`.
    static bool shows(const engine::Node* node, const std::string& name)
    {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        engine::SpriteFrame* frame = spriteFrame(name);
        return sprite && frame && sprite->isFrameDisplayed(frame);
    }
    // The children of `parent` showing `name`, in drawing order.
    static std::vector<engine::Node*> showing(const engine::Node* parent, const std::string& name)
    {
        std::vector<engine::Node*> found;
        for (engine::Node* child : parent->getChildren())
            if (shows(child, name)) found.push_back(child);
        return found;
    }
    // The one child of `parent` that is a text label reading `text`, or null.
    static engine::LabelTTF* labelReading(const engine::Node* parent, const std::string& text)
    {
        for (engine::Node* child : parent->getChildren())
            if (auto* label = dynamic_cast<engine::LabelTTF*>(child); label && label->getString() == text) return label;
        return nullptr;
    }
    static engine::LabelAtlas* stripReading(const engine::Node* parent, const std::string& text)
    {
        for (engine::Node* child : parent->getChildren())
            if (auto* label = dynamic_cast<engine::LabelAtlas*>(child); label && label->getString() == text)
                return label;
        return nullptr;
    }
};

}  // namespace tovtest
