#pragma once
// One seat's weaves on the table: a row of small card columns, one per weave, running right
// from the origin for the local player and the player on the left, and leftwards from the right
// edge for the player on the right. A weave's bottom card is drawn over the ones above it; a
// chi shows the card it took on top, dimmed; hidden cards of a ti or chou wei lie face down.

#include <cstdint>

#include "engine/Node.h"
#include "rules/WeaveItem.h"
#include "tov/SceneData.h"

class HuxiCard : public engine::Node {
public:
    // Weave columns stand this far apart, and the cards of a column this far above each other.
    static constexpr float kWeavePitch = 22;
    static constexpr uint8_t kDimmed = 100;

    static HuxiCard* create();
    bool init() override;

    // Keeps the seat's weaves (at most TABLE_WEAVES, the rest ignored) and draws them.
    void setHuxiData(int huXi, int weaveCount, const tagWeaveItem* weaves, const engine::Vec2& origin, uint16_t seat);
    void showHuxiCard();

    int huXi() const { return m_nHuXi; }
    int weaveCount() const { return m_nWeaveCount; }
    const tagWeaveItem& weave(int index) const { return m_WeaveItemArray[index]; }
    const engine::Vec2& origin() const { return m_Origin; }
    // Where weave `index` stands.
    float weaveX(int index) const;

protected:
    HuxiCard() = default;

private:
    void drawWeave(const tagWeaveItem& weave, float x);
    // A wei lies face down as one sprite at the column's foot; its owner may peek at it.
    void drawWeiWeave(uint8_t card, float x);

    engine::Vec2 m_Origin;
    int m_nHuXi = 0;
    int m_nWeaveCount = 0;
    tagWeaveItem m_WeaveItemArray[TABLE_WEAVES] = {};
    uint16_t m_wViewSeat = VIEW_SEAT_ME;
};
