#pragma once
// Accounts made straight in a local server's store, as registration would leave them, for
// tests that start from an existing account.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "server/common/Credentials.h"
#include "server/store/AccountStore.h"

namespace supporttest {

// A name and the stored form of its password (hashed at the cheapest limits; a server with
// dearer ones hashes it again at the first login); the test fills in whatever else it relies on.
inline zipai_server::NewAccount testAccount(const std::string& name, const std::string& password)
{
    zipai_server::NewAccount account;
    account.name = name;
    account.credential =
        zipai_server::hashCredential(zipai_server::digestOf(password), zipai_server::kLightestCredentialLimits);
    return account;
}

// Stores the account and returns its user id; a failed expectation (and 0) when the store
// refuses it.
inline std::uint32_t createAccount(zipai_server::AccountStore& store, const zipai_server::NewAccount& account)
{
    std::uint32_t userId = 0;
    EXPECT_EQ(store.createAccount(account, userId), zipai_server::CreateResult::Created) << account.name;
    return userId;
}

}  // namespace supporttest
