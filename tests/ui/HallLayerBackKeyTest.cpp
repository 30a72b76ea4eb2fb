// The lobby's back key in every state of its open-popup marker, with stand-in popups under
// the tags the real ones use.
#include <gtest/gtest.h>

#include <functional>

#include "HallLayerFixture.h"
#include "ui/StartLayer.h"

namespace {

using uitest::LobbyPlayer;
using uitest::RecordingPopup;

// Holds a lobby that can reach no server but has table screens, so the back key's relief requests
// end up in reliefAsks as pairs of screen tag and byBackKey.
class HallLayerBackKeyTest : public uitest::HallLayerFixture {
protected:
    void SetUp() override
    {
        pointAtNoServer();
        HallLayerFixture::SetUp();
        // Must follow the base SetUp, which empties the table screens; installed earlier they
        // would be lost and no relief request would be noted.
        installTableScreens();
        logIn(LobbyPlayer());
    }
    void TearDown() override
    {
        // Gives back the reference standIn took on each node; by now the nodes may have no parent
        // holding them.
        for (engine::Node* node : standIns) node->release();
        HallLayerFixture::TearDown();
    }

    // A stand-in popup under `parent` with `tag`, kept alive so that it can be looked at after
    // the lobby let it go.
    engine::Node* standIn(engine::Node& parent, int tag, bool visible = true)
    {
        // The extra reference is taken before the node joins its parent, so the pointer stays
        // valid when the back key removes the popup and a check then reads its parent and
        // visibility.
        RecordingPopup* node = RecordingPopup::create();
        node->retain();
        standIns.push_back(node);
        node->setVisible(visible);
        parent.addChild(node, 2, tag);
        return node;
    }
    // Closed means both removed from its parent and hidden. A popup that is hidden but still
    // attached does not count, which is why bothClosed looks at the inner one's visibility alone.
    static bool closed(const engine::Node* node) { return node->getParent() == nullptr && !node->isVisible(); }
    // Looks at the first child of the running scene, so that scene must have at least one.
    static bool startScreenIsIn() { return dynamic_cast<StartLayer*>(director().getRunningScene()->getChildren()[0]); }

    std::vector<engine::Node*> standIns;
};

TEST_F(HallLayerBackKeyTest, EveryMarkerState)
{
    using Arrange = std::function<void(HallLayer&)>;
    using Check = std::function<void(HallLayer&)>;
    // The arranging and checking lambdas share these two by reference: a case's arrange step fills
    // them and its check reads them after the key press.
    engine::Node* popup = nullptr;
    engine::Node* inner = nullptr;
    const auto one = [&](int tag, bool visible = true) {
        // Tag and visible are copied because they are parameters of the outer lambda and are gone
        // by the time the returned one runs.
        return [&, tag, visible](HallLayer& hall) { popup = standIn(hall, tag, visible); };
    };
    const auto nested = [&](int outer, int tag, bool visible) {
        return [&, outer, tag, visible](HallLayer& hall) {
            popup = standIn(hall, outer);
            inner = standIn(*popup, tag, visible);
        };
    };
    const auto nothing = [](HallLayer&) {};
    const Check popupClosed = [&](HallLayer&) { EXPECT_TRUE(closed(popup)); };
    const Check innerClosedOnly = [&](HallLayer&) {
        EXPECT_TRUE(closed(inner));
        EXPECT_FALSE(closed(popup));
    };
    // The inner popup leaves the lobby together with its parent, so it keeps that parent and needs
    // only to be hidden.
    const Check bothClosed = [&](HallLayer&) {
        EXPECT_TRUE(closed(popup));
        EXPECT_FALSE(inner->isVisible());
    };
    // With the "nothing" arrangement popup is null and there is nothing to look at.
    const Check untouched = [&](HallLayer&) {
        if (popup) { EXPECT_FALSE(closed(popup)); }
    };
    // Compares the whole list, so a missing request, a second one or a wrong byBackKey value
    // fails. The screen itself must stay open, since asking for relief does not close it.
    const auto reliefAsked = [&](std::vector<std::pair<int, bool>> asks) {
        return [&, asks](HallLayer& hall) {
            EXPECT_EQ(reliefAsks, asks);
            untouched(hall);
        };
    };

    // A row reads: marker before the press, popups present, marker after, whether the start screen
    // comes in, and what became of the popups. The marker can outlive its popup, so several states
    // appear again with the popup hidden or gone. For example, kFreeReward closes a visible panel,
    // but with the panel hidden or gone the same press leads to the start screen.
    const struct {
        const char* state;
        int marker;
        Arrange arrange;
        int markerAfter;
        bool startScreen;
        Check check;
    } cases[] = {
        {"no popup", HallLayer::kNoPopup, nothing, HallLayer::kNoPopup, true, untouched},
        {"promotion", HallLayer::kLevelPromotion, one(HallLayer::kLevelPromotion), HallLayer::kLevelPromotion, true,
         untouched},
        {"demotion", HallLayer::kLevelDemotion, one(HallLayer::kLevelDemotion), HallLayer::kNoPopup, false,
         popupClosed},
        {"exchange box", HallLayer::kExchangeBox, one(HallLayer::kExchangeBox), HallLayer::kNoPopup, false,
         popupClosed},
        {"charge box", HallLayer::kChargeBox, one(HallLayer::kChargeBox), HallLayer::kNoPopup, false, popupClosed},
        {"new-player reward", HallLayer::kNewPlayerReward, one(HallLayer::kNewPlayerReward), HallLayer::kNoPopup, false,
         popupClosed},
        {"bankruptcy", HallLayer::kBankruptcy, one(HallLayer::kBankruptcy), HallLayer::kBankruptcy, false,
         reliefAsked({{HallLayer::kBankruptcy, false}})},
        {"bankruptcy gone", HallLayer::kBankruptcy, nothing, HallLayer::kBankruptcy, false, reliefAsked({})},
        {"exchange input", HallLayer::kExchangeInput, nested(HallLayer::kExchangeBox, HallLayer::kExchangeInput, true),
         HallLayer::kExchangeBox, false, innerClosedOnly},
        {"exchange input without its box", HallLayer::kExchangeInput, one(HallLayer::kExchangeInput),
         HallLayer::kNoPopup, false, popupClosed},
        {"exchange input, nothing left", HallLayer::kExchangeInput, nothing, HallLayer::kNoPopup, true, untouched},
        {"free-reward panel", HallLayer::kFreeReward, one(HallLayer::kFreeReward), HallLayer::kNoPopup, false,
         popupClosed},
        {"free-reward panel hidden", HallLayer::kFreeReward, one(HallLayer::kFreeReward, false), HallLayer::kNoPopup,
         true, untouched},
        {"free-reward panel gone", HallLayer::kFreeReward, nothing, HallLayer::kNoPopup, true, untouched},
        {"bankruptcy from the panel", HallLayer::kBankruptcyFromFreeReward, one(HallLayer::kBankruptcy),
         HallLayer::kReliefAskedByBackKey, false, reliefAsked({{HallLayer::kBankruptcy, true}})},
        {"bankruptcy from the panel, gone", HallLayer::kBankruptcyFromFreeReward, nothing,
         HallLayer::kReliefAskedByBackKey, false, reliefAsked({})},
        {"relief asked", HallLayer::kReliefAskedByBackKey, one(HallLayer::kBankruptcy), HallLayer::kFreeReward, false,
         popupClosed},
        {"relief asked, screen and panel gone", HallLayer::kReliefAskedByBackKey, nothing, HallLayer::kNoPopup, true,
         untouched},
        {"phone binding", HallLayer::kPhoneBinding, nested(HallLayer::kFreeReward, HallLayer::kPhoneBinding, true),
         HallLayer::kFreeReward, false, innerClosedOnly},
        {"phone binding hidden", HallLayer::kPhoneBinding,
         nested(HallLayer::kFreeReward, HallLayer::kPhoneBinding, false), HallLayer::kNoPopup, false, bothClosed},
        {"phone binding gone", HallLayer::kPhoneBinding, one(HallLayer::kFreeReward), HallLayer::kPhoneBinding, false,
         untouched},
        {"new-player chest", HallLayer::kNewPlayerChest, one(HallLayer::kNewPlayerChest),
         HallLayer::kChestOpenedByBackKey, false,
         [&](HallLayer&) {
             // The chest is opened through its interface with a null sender, as no button was
             // pressed. The marker then moves on, and the next case shows that a further press
             // leaves it there.
             EXPECT_EQ(static_cast<RecordingPopup*>(popup)->calls, std::vector<std::string>{"openGiftBox null"});
         }},
        {"chest opened", HallLayer::kChestOpenedByBackKey, nothing, HallLayer::kChestOpenedByBackKey, false, untouched},
        {"unknown", 20010, nothing, 20010, false, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Clears what the previous case left, so that untouched does not judge an old popup and
        // old relief requests are not counted.
        popup = inner = nullptr;
        reliefAsks.clear();
        record().lGold = 1500;
        HallLayer* hall = openLobby();
        c.arrange(*hall);
        hall->setOpenPopup(c.marker);
        // The lobby was built showing 1500. Changing the record now makes the label stale, so
        // reading "8000" later proves that the key press refreshed it.
        record().lGold = 8000;
        // Forgets the sounds of opening the lobby, so the stop counted below belongs to the key
        // press.
        engine::AudioEngine::instance().clearRecord();
        log.clear();

        pressBack();
        EXPECT_EQ(log.count("HallLayer::keyBackClicked"), 1u);
        EXPECT_EQ(hall->getOpenPopup(), c.markerAfter);
        EXPECT_EQ(labelText(hall, HallLayer::kGoldLabelTag), "8000") << "refreshed in every case";
        c.check(*hall);
        EXPECT_EQ(engine::AudioEngine::instance().callsOf("stopBackgroundMusic").size(), c.startScreen ? 1u : 0u);
        // A replaced scene comes in with the next frame. The checks above therefore still see the
        // old lobby, and the start screen can be looked for after this step.
        stepFrames(1);
        EXPECT_EQ(startScreenIsIn(), c.startScreen);
    }
}

}  // namespace
