/*
 * Turns a plain packet into its wire form and back, and splices the first packet's key in or out.
 * scramble() substitutes bytes and then chains an XOR over words; unscramble() undoes the XOR
 * first. The round and the key carry over between packets, so both ends must process the same
 * packets in the same order.
 */
#include "net/PacketCipher.h"

#include <cstring>

#include "core/BuildSettings.h"
#include "net/PacketLayout.h"

namespace packet_cipher {

using namespace build_settings;

namespace {
constexpr std::uint8_t ROUND_STEP = 3;
}

std::uint16_t seedStep(std::uint16_t value)
{
    return static_cast<std::uint16_t>((value * SEED_MULTIPLIER + SEED_ADDEND) >> 16);
}

// Depends only on the scrambled word, which both ends see, so the receiver can follow the chain
// before it has recovered any plain text.
std::uint32_t nextKey(std::uint32_t scrambled)
{
    const std::uint32_t high = seedStep(static_cast<std::uint16_t>(scrambled >> 16));
    const std::uint32_t low = seedStep(static_cast<std::uint16_t>(scrambled));
    return ((high << 16) | low) ^ PACKET_XOR_MASK;
}

std::uint32_t firstPacketKey()
{
    const std::uint32_t low = seedStep(FIRST_PACKET_SEED_LOW);
    const std::uint32_t high = seedStep(FIRST_PACKET_SEED_HIGH);
    return ((high << 16) | low) ^ PACKET_XOR_MASK;
}

// A 10-byte packet needs 2; the outer % 4 turns the 4 that a 12-byte packet would give into 0.
std::size_t paddingFor(std::size_t packetSize) { return (4 - packetSize % 4) % 4; }

// Both functions work on local copies of the state: the buffer's bytes may alias anything, so
// updating the callers' variables in the loops would reload and store them at every byte.

void scramble(std::uint8_t* buffer, std::size_t packetSize, std::uint8_t& roundState, std::uint32_t& xorKey)
{
    const std::size_t padding = paddingFor(packetSize);
    std::memset(buffer + packetSize, 0, padding);

    std::uint8_t round = roundState;
    std::uint8_t sum = 0;
    for (std::size_t i = packet::SCRAMBLED_OFFSET; i < packetSize; ++i) {
        // Summed before the substitution, since the receiver checks the plain bytes.
        sum = static_cast<std::uint8_t>(sum + buffer[i]);
        buffer[i] = SEND_BYTE_MAP[static_cast<std::uint8_t>(buffer[i] + round)];
        round = static_cast<std::uint8_t>(round + ROUND_STEP);
    }
    roundState = round;
    buffer[0] = packet::VERSION;
    // Makes the check code and the plain bytes add up to 0 modulo 256: a sum of 0x30 gives 0xD0,
    // and a sum of 0 gives 0.
    buffer[1] = static_cast<std::uint8_t>(0x100 - sum);
    packet::store16(buffer + 2, static_cast<std::uint16_t>(packetSize));

    std::uint32_t key = xorKey;
    for (std::size_t offset = packet::SCRAMBLED_OFFSET; offset < packetSize + padding; offset += 4) {
        const std::uint32_t scrambled = packet::load32(buffer + offset) ^ key;
        packet::store32(buffer + offset, scrambled);
        key = nextKey(scrambled);
    }
    xorKey = key;
}

bool unscramble(std::uint8_t* buffer, std::size_t packetSize, std::uint8_t& roundState, std::uint32_t& xorKey)
{
    const std::size_t padding = paddingFor(packetSize);
    const std::size_t end = packetSize + padding;

    std::uint32_t key = xorKey;
    for (std::size_t offset = packet::SCRAMBLED_OFFSET; offset < end; offset += 4) {
        // For a 10-byte packet the last word starts at 8, and bytes 10 and 11 take key bits 16 to
        // 31. The word must be complete because the next key derives from all of it.
        if (offset + 4 == end) {
            // The sender scrambled zero padding, which came out as the top bytes of its key.
            for (std::size_t i = 4 - padding; i < 4; ++i)
                buffer[offset + i] = static_cast<std::uint8_t>(key >> (8 * i));
        }
        const std::uint32_t scrambled = packet::load32(buffer + offset);
        packet::store32(buffer + offset, scrambled ^ key);
        // Uses the word as received, kept in a local because the buffer now holds the XORed one.
        key = nextKey(scrambled);
    }
    xorKey = key;

    std::uint8_t round = roundState;
    // Starting from the check code makes an intact packet sum to 0.
    std::uint8_t sum = buffer[1];
    for (std::size_t i = packet::SCRAMBLED_OFFSET; i < packetSize; ++i) {
        // Lookup first, then the round comes off: the reverse of scramble().
        const std::uint8_t plain = static_cast<std::uint8_t>(RECV_BYTE_MAP[buffer[i]] - round);
        round = static_cast<std::uint8_t>(round + ROUND_STEP);
        buffer[i] = plain;
        sum = static_cast<std::uint8_t>(sum + plain);
    }
    roundState = round;
    return sum == 0;
}

std::size_t insertFirstKey(std::uint8_t* buffer, std::size_t packetSize, std::uint32_t key)
{
    // The ranges overlap, hence memmove: in a 20-byte packet, bytes 8..19 move to 12..23. A
    // packetSize below 8 would wrap the count.
    std::memmove(buffer + packet::FIRST_KEY_OFFSET + packet::FIRST_KEY_SIZE, buffer + packet::FIRST_KEY_OFFSET,
                 packetSize - packet::FIRST_KEY_OFFSET);
    packet::store32(buffer + packet::FIRST_KEY_OFFSET, key);
    const std::size_t grown = packetSize + packet::FIRST_KEY_SIZE;
    packet::store16(buffer + 2, static_cast<std::uint16_t>(grown));
    return grown;
}

std::uint32_t removeFirstKey(std::uint8_t* buffer, std::size_t packetSize)
{
    const std::uint32_t key = packet::load32(buffer + packet::FIRST_KEY_OFFSET);
    std::memmove(buffer + packet::FIRST_KEY_OFFSET, buffer + packet::FIRST_KEY_OFFSET + packet::FIRST_KEY_SIZE,
                 packetSize - packet::FIRST_KEY_OFFSET - packet::FIRST_KEY_SIZE);
    // Only the size is rewritten; the check code does not cover the inserted key.
    packet::store16(buffer + 2, static_cast<std::uint16_t>(packetSize - packet::FIRST_KEY_SIZE));
    return key;
}

}  // namespace packet_cipher
