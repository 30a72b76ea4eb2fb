#pragma once
// The fixed frame every message between the client and a server travels in:
//   0 version (0x66) | 1 check code | 2..3 packet size | 4..5 main id | 6..7 sub id | 8.. payload
// All multi-byte fields are little-endian; the readers below never assume the host's order.

#include <cstddef>
#include <cstdint>

#include "core/Command.h"

namespace packet {

inline constexpr std::uint8_t VERSION = 0x66;
inline constexpr std::size_t HEADER_SIZE = 8;
// Bytes 0..3 (version, check code, size) travel in the clear; the rest is scrambled.
inline constexpr std::size_t SCRAMBLED_OFFSET = 4;
inline constexpr std::size_t MAX_PAYLOAD = 8176;
inline constexpr std::size_t MAX_PACKET = HEADER_SIZE + MAX_PAYLOAD;
// The first packet a client sends on a connection carries the XOR key in the clear at offset 8.
inline constexpr std::size_t FIRST_KEY_OFFSET = 8;
inline constexpr std::size_t FIRST_KEY_SIZE = 4;
inline constexpr std::size_t MAX_FIRST_PACKET = MAX_PACKET + FIRST_KEY_SIZE;
// The XOR chain works on whole 32-bit words, so up to 3 padding bytes follow a packet in its
// buffer while it is scrambled or unscrambled.
inline constexpr std::size_t MAX_PADDING = 3;
// Outgoing packets are built in a zero-filled buffer of this size.
inline constexpr std::size_t BUILD_BUFFER_SIZE = 8192;
static_assert(MAX_FIRST_PACKET + MAX_PADDING <= BUILD_BUFFER_SIZE);

// Main command 0 belongs to the transport itself; its sub command 1 is the keep-alive.
inline constexpr std::uint16_t MDM_KN_COMMAND = 0;
inline constexpr std::uint16_t SUB_KN_DETECT_SOCKET = 1;

inline std::uint16_t load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t load32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void store16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void store32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint16_t declaredSize(const std::uint8_t* packet) { return load16(packet + 2); }
inline CMD_Command commandOf(const std::uint8_t* packet) { return CMD_Command{load16(packet + 4), load16(packet + 6)}; }

// Why a buffered header cannot start a packet. A byte stream has no way to find the next
// packet after any of these, so the connection that sent it is beyond repair.
enum class HeaderFault {
    None,
    SizeBelowHeader,
    BadVersion,
    SizeAboveLimit,
};

// Checks the first 4 bytes of a buffered packet against the largest size the reader can take.
inline HeaderFault checkHeader(const std::uint8_t* header, std::size_t maxPacketSize)
{
    const std::size_t size = declaredSize(header);
    if (size < HEADER_SIZE) return HeaderFault::SizeBelowHeader;
    if (header[0] != VERSION) return HeaderFault::BadVersion;
    if (size > maxPacketSize) return HeaderFault::SizeAboveLimit;
    return HeaderFault::None;
}

const char* describe(HeaderFault fault);

}  // namespace packet

// A packet being built, or being unscrambled after it arrived, with room for the first-packet
// key and the XOR padding.
using PacketBuffer = std::uint8_t[packet::BUILD_BUFFER_SIZE];

namespace packet {

// Whether a payload can be sent at all: at most MAX_PAYLOAD bytes, and not null with a size.
inline bool isSendablePayload(const void* payload, std::size_t size)
{
    return size <= MAX_PAYLOAD && (size == 0 || payload);
}

// Lays out the plain packet at the start of `buffer` (header zeroed, for the scramble to
// fill); returns its size. The payload must be sendable.
std::size_t layOutPlain(PacketBuffer& buffer, std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* payload,
                        std::size_t size);

}  // namespace packet
