#pragma once
// Passwords only ever exist on the server as MD5 digest texts (32 lowercase hex digits).
#include <string>

namespace zipai_server {

std::string digestOf(const std::string& password);
bool isDigestText(const std::string& text);
// Compares in time independent of where the texts differ.
bool sameDigest(const std::string& stored, const std::string& offered);
// A fresh password for a recovery: letters and digits from the system's secure source.
std::string randomPassword();

}  // namespace zipai_server
