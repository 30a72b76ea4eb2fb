/*
 * Round trips text through CXOREncrypt and pins the encoded layout. Each position becomes four
 * hexadecimal digits, two of key and two of key XOR text, and positions come in groups of five.
 * The first key byte holds the plain length, which tells decoding where fill bytes begin. The
 * helpers encode and decode also compare the returned count with the terminated string, so each
 * test that uses them checks both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/XOREncrypt.h"

namespace {

std::string encode(const std::string& text)
{
    // The longest text used here, 255 bytes, gives 1020 digits and a terminator, so 1200 is
    // enough.
    char output[1200];
    const std::size_t written = CXOREncrypt::EncryptData(output, text.c_str(), sizeof output);
    EXPECT_EQ(written, std::strlen(output));
    return output;
}

std::string decode(const std::string& encoded)
{
    char output[300];
    const std::size_t length = CXOREncrypt::CrevasseData(encoded.c_str(), output, sizeof output);
    EXPECT_EQ(length, std::strlen(output));
    return output;
}

TEST(XOREncrypt, LengthIsFourDigitsPerPositionInGroupsOfFive)
{
    // Six characters need two groups of five, so ten positions of four digits make 40. 255 is the
    // largest length that one byte can hold.
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0}, {"a", 20}, {"abcde", 20}, {"abcdef", 40}, {std::string(255, 'p'), 1020},
    };
    for (const auto& [text, length] : cases) EXPECT_EQ(encode(text).size(), length) << text.size();
}

TEST(XOREncrypt, RoundTripsAndDiffersEachTime)
{
    for (const std::string& text : std::vector<std::string>{"a", "password", "密码Zi Pai", std::string(255, '\x7f')}) {
        const std::string first = encode(text);
        const std::string second = encode(text);
        EXPECT_NE(first, second);
        EXPECT_EQ(decode(first), text);
        EXPECT_EQ(decode(second), text);
    }
}

TEST(XOREncrypt, KeyLayoutCarriesTheLength)
{
    const std::string encoded = encode("abcdefg");
    // The key repeats every five positions and its first byte is the plain length.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(encoded.substr(4 * i, 2), encoded.substr(4 * (i % 5), 2));
    EXPECT_EQ(encoded.substr(0, 2), "07");
    EXPECT_EQ(encoded.substr(2, 2), "66");  // 0x07 ^ 'a'
}

TEST(XOREncrypt, FixedVectorDecodes)
{
    // Key 03 10 20 30 40 over "abc" and two fill bytes.
    EXPECT_EQ(decode("0362"
                     "1072"
                     "2043"
                     "3011"
                     "4022"),
              "abc");
}

TEST(XOREncrypt, RefusesMalformedInput)
{
    const std::string good = encode("abc");
    const std::string cases[] = {
        "",
        good.substr(0, 19),
        good + "0000",  // length does not match the key's length byte
        "zz" + good.substr(2),  // length byte not hexadecimal
        good.substr(0, 6) + "g" + good.substr(7),  // body not hexadecimal
    };
    for (const std::string& encoded : cases) {
        char output[16] = "untouched";
        EXPECT_EQ(CXOREncrypt::CrevasseData(encoded.c_str(), output, sizeof output), 0u) << encoded;
        EXPECT_STREQ(output, "");
    }
}

TEST(XOREncrypt, ReportsTheSizeNeededWhenOutputIsTooSmall)
{
    char output[20] = "untouched";
    EXPECT_EQ(CXOREncrypt::EncryptData(output, "abc", sizeof output), 21u);
    EXPECT_STREQ(output, "");
    char fits[21];
    EXPECT_EQ(CXOREncrypt::EncryptData(fits, "abc", sizeof fits), 20u);

    char plain[3] = "xy";
    // On a short buffer decoding returns the length without the terminator, while encoding counts
    // it (21 for 20 digits). The 3 here equals the success value below, so only the empty output
    // tells the two apart.
    EXPECT_EQ(CXOREncrypt::CrevasseData(fits, plain, sizeof plain), 3u);
    EXPECT_STREQ(plain, "");
    char room[4];
    EXPECT_EQ(CXOREncrypt::CrevasseData(fits, room, sizeof room), 3u);
    EXPECT_STREQ(room, "abc");
}

}  // namespace
