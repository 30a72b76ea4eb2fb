/*
 * Checks the build's constants: the two byte maps, the anonymous account and the login server
 * address. The address can be overridden for the whole process, so a test that changes it has to
 * clear it again.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "core/BuildSettings.h"

using namespace build_settings;

TEST(BuildSettings, ReceiveMapUndoesSendMapAndNeitherHasAFixedPoint)
{
    // Checking both directions over all 256 values shows that each map is a permutation and the
    // other its inverse.
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(RECV_BYTE_MAP[SEND_BYTE_MAP[byte]], byte);
        EXPECT_EQ(SEND_BYTE_MAP[RECV_BYTE_MAP[byte]], byte);
        EXPECT_NE(SEND_BYTE_MAP[byte], byte);
        EXPECT_NE(RECV_BYTE_MAP[byte], byte);
    }
}

TEST(BuildSettings, AnonymousAccountIsPrintableAsciiOfTheFixedLengths)
{
    ASSERT_EQ(std::strlen(ANONYMOUS_ACCOUNT), 10u);
    ASSERT_EQ(std::strlen(ANONYMOUS_PASSWORD), 20u);
    for (const char* text : {ANONYMOUS_ACCOUNT, ANONYMOUS_PASSWORD})
        for (const char* c = text; *c; ++c) EXPECT_TRUE(std::isgraph(static_cast<unsigned char>(*c))) << text;
}

TEST(BuildSettings, LoginServerCanBeOverriddenAndRestored)
{
    EXPECT_EQ(loginServerHost(), DEFAULT_LOGIN_HOST);
    EXPECT_EQ(loginServerPort(), 9001);
    overrideLoginServer("localhost", 40123);
    EXPECT_EQ(loginServerHost(), "localhost");
    EXPECT_EQ(loginServerPort(), 40123);
    clearLoginServerOverride();
    EXPECT_EQ(loginServerHost(), "127.0.0.1");
    EXPECT_EQ(loginServerPort(), LOGIN_SERVER_PORT);
}
