#include "server/common/Credentials.h"

#include <sodium.h>

#include "foundation/MD5.h"

namespace zipai_server {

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

bool sameDigest(const std::string& stored, const std::string& offered)
{
    if (stored.size() != offered.size() || stored.empty()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        char a = stored[i], b = offered[i];
        if (a >= 'A' && a <= 'F') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'F') b = static_cast<char>(b - 'A' + 'a');
        difference |= static_cast<unsigned char>(a ^ b);
    }
    return difference == 0;
}

std::string randomPassword()
{
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    if (sodium_init() < 0) return {};
    std::string password;
    for (int i = 0; i < 10; ++i) password += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return password;
}

}  // namespace zipai_server
