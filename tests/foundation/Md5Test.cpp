/*
 * Checks the MD5 code against known digests, both through the one-call text form and through the
 * incremental form of updates followed by a final call. The incremental tests feed data in pieces
 * and reuse one object, so they depend on the state it carries between calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/MD5.h"

namespace {

// The input goes in as a C string, so a text with an embedded NUL would be hashed only up to it.
std::string digestText(const std::string& text)
{
    char output[CMD5Encrypt::DIGEST_TEXT_SIZE];
    CMD5Encrypt::EncryptData(text.c_str(), output);
    return std::string(output);
}

std::string hex(const unsigned char* digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < CMD5::DIGEST_SIZE; ++i) {
        // High half first: byte 0x90 becomes "90".
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

TEST(MD5, ReferenceSuite)
{
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) EXPECT_EQ(digestText(text), digest) << '"' << text << '"';
}

TEST(MD5, DigestTextIsTerminatedAt32)
{
    char output[CMD5Encrypt::DIGEST_TEXT_SIZE + 1];
    // A guard byte just behind the documented size; it changes if EncryptData writes too far.
    output[CMD5Encrypt::DIGEST_TEXT_SIZE] = 'z';
    CMD5Encrypt::EncryptData("abc", output);
    EXPECT_EQ(output[32], '\0');
    EXPECT_EQ(output[CMD5Encrypt::DIGEST_TEXT_SIZE], 'z');
}

TEST(MD5, MillionBytesInUnevenChunksCrossEveryBlockBoundary)
{
    // Chunk sizes that fall short of, straddle and exceed the 64-byte block.
    const std::string chunkOfA(1000, 'a');
    CMD5 md5;
    std::size_t fed = 0;
    // The step runs from 1 to 150 and then starts again at 1, so chunks begin at many different
    // offsets within a block.
    for (std::size_t step = 1; fed < 1000000; step = step % 150 + 1) {
        // Trims the last chunk so that exactly 1000000 bytes are fed, the length the expected
        // digest belongs to.
        const std::size_t take = std::min(step, 1000000 - fed);
        md5.MD5Update(reinterpret_cast<const unsigned char*>(chunkOfA.data()), take);
        fed += take;
    }
    unsigned char digest[CMD5::DIGEST_SIZE];
    md5.MD5Final(digest);
    EXPECT_EQ(hex(digest), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(MD5, PaddingLengthsAroundTheLengthField)
{
    // 55, 56 and 64 bytes are where the padding needs one block, two blocks, or a full block.
    const std::pair<std::size_t, const char*> cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const auto& [length, digest] : cases) EXPECT_EQ(digestText(std::string(length, 'a')), digest) << length;
}

TEST(MD5, FinalStartsANewMessage)
{
    CMD5 md5;
    // If MD5Final left any of this behind, the second digest would differ from the one for "abc"
    // alone.
    md5.MD5Update(reinterpret_cast<const unsigned char*>("junk"), 4);
    unsigned char digest[CMD5::DIGEST_SIZE];
    md5.MD5Final(digest);
    md5.MD5Update(reinterpret_cast<const unsigned char*>("abc"), 3);
    md5.MD5Final(digest);
    EXPECT_EQ(hex(digest), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
