#pragma once
// Replies whose length the client does not insist on are read as if they had been delivered
// in a zero-filled buffer of their record's size: bytes past the end read as zero, bytes past
// the record are not read at all.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<std::uint8_t> asRecord(const std::uint8_t* payload, std::size_t size, std::size_t recordSize)
{
    std::vector<std::uint8_t> record(recordSize, 0);
    if (payload && size > 0) std::memcpy(record.data(), payload, std::min(size, recordSize));
    return record;
}
