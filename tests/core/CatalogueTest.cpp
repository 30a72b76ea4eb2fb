/*
 * Checks that a posted notification carries its payload to an observer only while that observer is
 * registered, and that stored settings fall back to defaults, persist, and keep the password
 * unreadable in the file. The notification centre and the settings store are both process-wide
 * instances, so the tests must leave no observer behind and must point the store at a folder of
 * their own. The fixture opens the store on a new temporary folder before each settings test.
 * Opening that same folder again takes the place of a restart and shows what was really written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/SettingsKeys.h"
#include "core/StoredSettings.h"
#include "engine/NotificationCenter.h"
#include "engine/UserSettings.h"
#include "tests/support/TempDir.h"

namespace {

class ChargeScreen : public engine::Ref {
public:
    // The static_cast is not checked at run time, so this handler may be registered only for a
    // name that is posted with a tagChargeObj.
    void onCharge(engine::Ref* object)
    {
        // The payload lives on the poster's stack: copy, never keep the pointer.
        const auto* charge = static_cast<const tagChargeObj*>(object);
        received = true;
        gold = charge->lGold;
        coupons = charge->lCoupon;
        message = charge->szMessage;
    }

    bool received = false;
    int32_t gold = 0;
    int32_t coupons = 0;
    std::string message;
};

// Reads in binary mode so the bytes arrive unaltered. A file that cannot be opened gives an empty
// string, not an error.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(NotificationCatalogueTest, APayloadOnThePostersStackReachesTheObserverOnlyWhileObserved)
{
    auto& centre = engine::NotificationCenter::instance();
    ChargeScreen screen;
    centre.addObserver(&screen, &ChargeScreen::onCharge, notice::MSG_UI_ANS_CHARGE);
    {
        tagChargeObj charge;
        charge.lGold = 1200;
        charge.lCoupon = 35;
        std::strncpy(charge.szMessage, "充值成功", sizeof(charge.szMessage) - 1);
        centre.postNotification(notice::MSG_UI_ANS_CHARGE, &charge);
    }
    // The payload went out of scope with the block above, so these checks can pass only on the
    // copies the observer made.
    EXPECT_TRUE(screen.received);
    EXPECT_EQ(screen.gold, 1200);
    EXPECT_EQ(screen.coupons, 35);
    EXPECT_EQ(screen.message, "充值成功");

    // The centre outlives this test and screen does not, so the registration has to go before
    // screen is destroyed.
    centre.removeObserver(&screen, notice::MSG_UI_ANS_CHARGE);
    // Cleared so that a true value afterwards could come only from the second post.
    screen.received = false;
    tagChargeObj later;
    centre.postNotification(notice::MSG_UI_ANS_CHARGE, &later);
    EXPECT_FALSE(screen.received);

    tagUserListObj list;  // a name nobody observes is posted without effect
    centre.postNotification(notice::MSG_UI_ANS_USERLIST, &list);
}

class StoredSettingsTest : public ::testing::Test {
protected:
    // The folder member is built before SetUp runs, and a failed ASSERT here keeps the test body
    // from running against a store that did not open.
    void SetUp() override { ASSERT_TRUE(engine::UserSettings::instance().open(folder.path())); }

    supporttest::TempDir folder;
};

TEST_F(StoredSettingsTest, MissingKeysReadAsTheirDefaults)
{
    EXPECT_EQ(stored_settings::account(), "");
    EXPECT_EQ(stored_settings::password(), "");
    EXPECT_EQ(stored_settings::phone(), "");
    EXPECT_EQ(stored_settings::contactPhone(), "");
    EXPECT_EQ(stored_settings::contactQQ(), "");
    EXPECT_EQ(stored_settings::guestGameCount(), 0);
    EXPECT_TRUE(stored_settings::soundOn(true)) << "the loading screen starts with sound on";
    EXPECT_FALSE(stored_settings::soundOn(false)) << "the button sound reads a missing switch as off";
}

TEST_F(StoredSettingsTest, ThePasswordIsSealedInTheFileAndReadBackInClear)
{
    const std::string password = "Pa55-word-in-clear";
    ASSERT_TRUE(stored_settings::setAccount("guest1234"));
    ASSERT_TRUE(stored_settings::setPassword(password));
    const std::string file = fileText(engine::UserSettings::instance().filePath());
    // Finding the key proves that the file was read and the password entry written; an empty text
    // would pass the next check by itself.
    EXPECT_NE(file.find(settings_key::QM_PASSWORD), std::string::npos);
    EXPECT_EQ(file.find(password), std::string::npos) << file;
    // The account name is stored in clear, so the sealing applies to the password and not to the
    // whole file.
    EXPECT_NE(file.find("guest1234"), std::string::npos);

    // A fresh process reads it back through the key file.
    ASSERT_TRUE(engine::UserSettings::instance().open(folder.path()));
    EXPECT_EQ(stored_settings::password(), password);
    EXPECT_EQ(stored_settings::account(), "guest1234");
}

TEST_F(StoredSettingsTest, CountersRiseByOneAndValuesPersist)
{
    EXPECT_EQ(stored_settings::incrementAccountCount(), 1);
    EXPECT_EQ(stored_settings::incrementAccountCount(), 2);
    // Starts from 1 although the account counter already stands at 2, which shows that the two are
    // kept apart.
    EXPECT_EQ(stored_settings::incrementHandCount(), 1);
    ASSERT_TRUE(stored_settings::setGuestGameCount(7));
    ASSERT_TRUE(stored_settings::setSoundOn(false));
    ASSERT_TRUE(stored_settings::setPhone("13800000000"));

    ASSERT_TRUE(engine::UserSettings::instance().open(folder.path()));
    auto& store = engine::UserSettings::instance();
    // Read through the raw keys, without raising the counters again, which ties each counter to
    // the key it is stored under.
    EXPECT_EQ(store.getIntegerForKey(settings_key::KEY_ACCOUNT_COUNT), 2);
    EXPECT_EQ(store.getIntegerForKey(settings_key::TOV_KEY), 1);
    EXPECT_EQ(stored_settings::guestGameCount(), 7);
    // Asked with a default of true, so false can come only from the stored value.
    EXPECT_FALSE(stored_settings::soundOn(true));
    EXPECT_EQ(stored_settings::phone(), "13800000000");
}
