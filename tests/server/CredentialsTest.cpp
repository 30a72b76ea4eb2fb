// The stored credential: a salted slow hash of the login digest, and the bare digest of rows
// written before hashing.
#include <gtest/gtest.h>

#include "server/common/Credentials.h"

using namespace zipai_server;

// One hash and one bare digest go through checkCredential as a table. Matching ignores the
// digest's letter case, and a stored hash offered as its own digest must fail.
TEST(CredentialsTest, AStoredFormMatchesOnlyItsDigestAndSaysWhenToHashAgain)
{
    const std::string digest = digestOf("secret");
    std::string upper = digest;
    // toupper is undefined for negative values, hence the detour through unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string hashed = hashCredential(digest, kLightestCredentialLimits);
    // rfind at position 0 tests the prefix alone. It is an ASSERT because most rows below rest on
    // this form.
    ASSERT_EQ(hashed.rfind("$argon2id$", 0), 0u);
    const CredentialLimits heavier{2, 1 << 20};

    struct Case {
        const char* what;
        std::string stored;
        std::string offered;
        CredentialLimits limits;
        bool matches;
        // True only in rows that also match: a wrong digest must never lead to a new hash being
        // stored.
        bool needsRehash;
    };
    const Case cases[] = {
        {"the hash, its digest", hashed, digest, kLightestCredentialLimits, true, false},
        {"the hash, its digest in capitals", hashed, upper, kLightestCredentialLimits, true, false},
        {"the hash, another digest", hashed, digestOf("other"), kLightestCredentialLimits, false, false},
        {"the hash, the hash itself", hashed, hashed, kLightestCredentialLimits, false, false},
        {"the hash, a digest too short", hashed, digest.substr(1), kLightestCredentialLimits, false, false},
        {"the hash, nothing", hashed, "", kLightestCredentialLimits, false, false},
        {"the hash, made with lighter limits", hashed, digest, heavier, true, true},
        {"an old digest, itself", digest, digest, kLightestCredentialLimits, true, true},
        {"an old digest, in capitals", digest, upper, kLightestCredentialLimits, true, true},
        {"an old digest, another", digest, digestOf("other"), kLightestCredentialLimits, false, false},
        {"nothing stored", "", digest, kLightestCredentialLimits, false, false},
    };
    for (const Case& c : cases) {
        const CredentialCheck check = checkCredential(c.stored, c.offered, c.limits);
        EXPECT_EQ(check.matches, c.matches) << c.what;
        EXPECT_EQ(check.needsRehash, c.needsRehash) << c.what;
    }
}

TEST(CredentialsTest, EveryHashHasItsOwnSaltAndOnlyDigestsAreHashed)
{
    const std::string digest = digestOf("same");
    // The same input gives two different strings, so stored forms can't be compared by hashing
    // again; checkCredential has to do it.
    EXPECT_NE(hashCredential(digest, kLightestCredentialLimits), hashCredential(digest, kLightestCredentialLimits));
    // An empty result means refusal, and the table above shows that an empty stored form matches
    // nothing.
    EXPECT_EQ(hashCredential("not a digest", kLightestCredentialLimits), "");
    // Pins the default cost as written in the hash: m counts KiB, so 65536 is 64 MiB, with two
    // passes.
    EXPECT_NE(hashCredential(digest, CredentialLimits{}).find("m=65536,t=2"), std::string::npos);
}
