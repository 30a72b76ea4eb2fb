/*
 * Makes random account names, passwords and face numbers from a generator the caller passes in;
 * accountRandom supplies one.
 */
#include "ui/GuestAccount.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

std::uint32_t below(std::mt19937& random, std::uint32_t limit) { return random() % limit; }

std::string letters(std::mt19937& random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + below(random, 24)));
    return text;
}

}  // namespace

std::mt19937& accountRandom()
{
    // The thread id is mixed into the clock value so that two threads starting in the same tick
    // still get different seeds.
    thread_local std::mt19937 generator(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count() ^
                              std::hash<std::thread::id>()(std::this_thread::get_id())));
    return generator;
}

GuestAccount makeGuestAccount(std::mt19937& random)
{
    // Letters and digits are traded off: 2 extra letters give 5 letters and a number below 10000.
    const int extraLetters = static_cast<int>(below(random, 4));
    std::uint32_t numberLimit = 1;
    for (int i = 0; i < 6 - extraLetters; ++i) numberLimit *= 10;
    GuestAccount guest;
    guest.account = letters(random, extraLetters + 3) + std::to_string(below(random, numberLimit));
    guest.password = letters(random, 3) + std::to_string(below(random, 8999) + 1000);
    return guest;
}

std::uint16_t randomFace(std::mt19937& random, bool male)
{
    return static_cast<std::uint16_t>(below(random, 8) + (male ? 1 : 21));
}
