#pragma once
// A login carries the MD5 digest text of the password (32 hex digits), so that digest is what
// proves an account. The servers keep only a salted slow hash of it (Argon2id), so a copy of
// the database lets nobody log in. Rows written before hashing hold the bare digest; it still
// matches, and the login that proves it stores the hash in its place.
#include <string>

#include "server/common/ServerConfig.h"

namespace zipai_server {

std::string digestOf(const std::string& password);
bool isDigestText(const std::string& text);

// The stored form of a login digest; empty when the hash could not be made (out of memory).
std::string hashCredential(const std::string& digest, const CredentialLimits& limits);

struct CredentialCheck {
    bool matches = false;
    // The stored form is a bare digest or was hashed with other limits: store a fresh hash.
    bool needsRehash = false;
};
CredentialCheck checkCredential(const std::string& stored, const std::string& offeredDigest,
                                const CredentialLimits& limits = {});

// A fresh password for a recovery: letters and digits from the system's secure source.
std::string randomPassword();

}  // namespace zipai_server
