#pragma once
// Walks the described fields at the tail of a received record: each field is a 4-byte
// header (little-endian data size, then type; type 0 ends the walk) followed by its data.
// The walk itself is the one the record decoders use (protocol/DescribedFields.h).

#include <cstddef>
#include <cstdint>

#include "protocol/DescribedFields.h"

using protocol::tagDataDescribe;

class CRecvPacketHelper {
public:
    // The described area: not owned; sizes above 65535 are cut to 65535.
    CRecvPacketHelper(const void* data, std::size_t size);
    virtual ~CRecvPacketHelper() = default;

    // The next field's data (null when its size is 0) with its header in `describe`. At the
    // end, or when a header or its data would run past the area, `describe` is {0, 0}, the
    // result is null and the position stays: a consumer loops until the type is 0.
    const std::uint8_t* GetData(tagDataDescribe& describe);

private:
    std::uint16_t m_wPosition = 0;
    std::uint16_t m_wDataSize;
    const std::uint8_t* m_pData;
};
