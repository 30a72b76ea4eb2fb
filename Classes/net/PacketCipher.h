#pragma once
// The two-stage scramble of a packet, as pure functions of the cipher state of one direction
// (the rolling offset of the byte map and the next key of the XOR chain). The client's framer
// and the servers' peer codec both run these, so the two ends cannot drift apart.
//
// Sending: every byte from offset 4 goes through SEND_BYTE_MAP at a rolling offset (+3 per
// byte) while the plain bytes are summed into the check code; then the 32-bit words from
// offset 4, padding included, are XORed with a key chain that advances from each scrambled
// word. Receiving undoes both stages in the reverse order. The padding is never sent: the
// receiver rebuilds it from its own key, since a zero padding byte scrambles to the key byte.

#include <cstddef>
#include <cstdint>

namespace packet_cipher {

// G: one step of the key-stream generator on a 16-bit value.
std::uint16_t seedStep(std::uint16_t value);
// K: the key that follows the scrambled word `scrambled`.
std::uint32_t nextKey(std::uint32_t scrambled);
// The key of a connection's first packet, the same for every connection.
std::uint32_t firstPacketKey();
// Zero bytes that complete a packet of `packetSize` bytes to whole XOR words.
std::size_t paddingFor(std::size_t packetSize);

// Scrambles the plain packet in buffer[0, packetSize) in place and writes its header
// (version, check code, size). The buffer must have room for paddingFor(packetSize) bytes
// after the packet; they are overwritten. packetSize is at least the header size.
void scramble(std::uint8_t* buffer, std::size_t packetSize, std::uint8_t& round, std::uint32_t& xorKey);

// Unscrambles buffer[0, packetSize) in place (the header's size field is not looked at). The
// buffer needs the same room for padding. Returns false when the check code does not match;
// the state has advanced over the packet either way, as the sender's did.
bool unscramble(std::uint8_t* buffer, std::size_t packetSize, std::uint8_t& round, std::uint32_t& xorKey);

// The first packet of a connection carries its key in the clear at offset 8. insertFirstKey
// shifts the payload of a scrambled packet by 4 bytes (the buffer needs the room), writes the
// key and the grown size, and returns the new size; removeFirstKey undoes it and returns the
// key. removeFirstKey needs packetSize >= 12.
std::size_t insertFirstKey(std::uint8_t* buffer, std::size_t packetSize, std::uint32_t key);
std::uint32_t removeFirstKey(std::uint8_t* buffer, std::size_t packetSize);

}  // namespace packet_cipher
