#pragma once
// Names and passwords for the guest accounts quick start registers, and the face pictures of
// new accounts.

#include <cstdint>
#include <random>
#include <string>

struct GuestAccount {
    std::string account;  // 3 to 6 letters a..x, then a number of at most 6 - (letters - 3) digits
    std::string password;  // 3 letters a..x, then a four-digit number
};

// A random generator seeded from the clock, one per thread (the workers make accounts).
std::mt19937& accountRandom();

GuestAccount makeGuestAccount(std::mt19937& random);

// Men's faces are 1 to 8, women's 21 to 28.
std::uint16_t randomFace(std::mt19937& random, bool male);
