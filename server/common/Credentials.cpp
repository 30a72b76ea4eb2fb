/*
 * Turns a password into its digest and a digest into a salted hash, and checks an offered digest
 * against either stored form. Digests are lower-cased before being hashed or compared, so the case
 * of the hex digits never decides a login. If libsodium cannot start, the result is an empty
 * string or a check that does not match.
 */
#include "server/common/Credentials.h"

#include <sodium.h>

#include "foundation/MD5.h"

namespace zipai_server {

// ServerConfig.h writes these limits as plain numbers; the build stops here if they differ from
// libsodium's constants.
static_assert(CredentialLimits{}.passes == crypto_pwhash_OPSLIMIT_INTERACTIVE);
static_assert(CredentialLimits{}.memoryBytes == crypto_pwhash_MEMLIMIT_INTERACTIVE);
static_assert(kLightestCredentialLimits.passes == crypto_pwhash_OPSLIMIT_MIN);
static_assert(kLightestCredentialLimits.memoryBytes == crypto_pwhash_MEMLIMIT_MIN);

namespace {

constexpr char kHashPrefix[] = "$argon2";

// Clients send lower-case digests, but a digest is a number: both cases mean the same one.
std::string lowerCase(std::string text)
{
    // Only A to F need changing, because the callers have already checked that the text is hex.
    for (char& c : text)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isHash(const std::string& stored) { return stored.compare(0, sizeof kHashPrefix - 1, kHashPrefix) == 0; }

// Compares in time independent of where the texts differ.
bool sameDigest(const std::string& stored, const std::string& offered)
{
    // sodium_memcmp reads the same number of bytes from both texts, so the lengths must agree
    // first.
    if (stored.size() != offered.size() || stored.empty()) return false;
    const std::string a = lowerCase(stored);
    const std::string b = lowerCase(offered);
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string digestOf(const std::string& password)
{
    char text[CMD5Encrypt::DIGEST_TEXT_SIZE] = {};
    CMD5Encrypt::EncryptData(password.c_str(), text);
    return std::string(text);
}

bool isDigestText(const std::string& text)
{
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

std::string hashCredential(const std::string& digest, const CredentialLimits& limits)
{
    if (sodium_init() < 0 || !isDigestText(digest)) return {};
    const std::string normal = lowerCase(digest);
    // The text libsodium writes here includes the salt and the limits, so checking needs only the
    // stored string.
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, normal.data(), normal.size(), limits.passes, limits.memoryBytes) != 0) return {};
    return hash;
}

CredentialCheck checkCredential(const std::string& stored, const std::string& offeredDigest,
                                const CredentialLimits& limits)
{
    CredentialCheck check;
    if (!isDigestText(offeredDigest) || sodium_init() < 0) return check;
    // A stored text that is neither a hash nor 32 hex digits, such as an empty one, matches
    // nothing.
    if (!isHash(stored)) {
        check.matches = isDigestText(stored) && sameDigest(stored, offeredDigest);
        check.needsRehash = check.matches;
        return check;
    }
    const std::string normal = lowerCase(offeredDigest);
    check.matches = crypto_pwhash_str_verify(stored.c_str(), normal.data(), normal.size()) == 0;
    // Asked only after a match, since the new hash is made from the digest just proved.
    check.needsRehash =
        check.matches && crypto_pwhash_str_needs_rehash(stored.c_str(), limits.passes, limits.memoryBytes) != 0;
    return check;
}

std::string randomPassword()
{
    // 32 characters, without l, o, 0 and 1, which are easily misread; ten of them give 50 random
    // bits.
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    if (sodium_init() < 0) return {};
    std::string password;
    for (int i = 0; i < 10; ++i) password += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return password;
}

}  // namespace zipai_server
