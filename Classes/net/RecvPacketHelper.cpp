#include "net/RecvPacketHelper.h"

#include "net/PacketLayout.h"

CRecvPacketHelper::CRecvPacketHelper(const void* data, std::size_t size)
    : m_wDataSize(data ? static_cast<std::uint16_t>(size > 0xFFFF ? 0xFFFF : size) : 0),
      m_pData(static_cast<const std::uint8_t*>(data))
{
}

const std::uint8_t* CRecvPacketHelper::GetData(tagDataDescribe& describe)
{
    describe = tagDataDescribe{};
    // The header itself must lie inside the area before its size can be trusted.
    if (std::size_t{m_wPosition} + DESCRIBE_SIZE > m_wDataSize) return nullptr;
    const std::uint8_t* header = m_pData + m_wPosition;
    const std::uint16_t size = packet::load16(header);
    if (std::size_t{m_wPosition} + DESCRIBE_SIZE + size > m_wDataSize) return nullptr;
    describe.wDescSize = size;
    describe.wDescType = packet::load16(header + 2);
    m_wPosition = static_cast<std::uint16_t>(m_wPosition + DESCRIBE_SIZE + size);
    return size > 0 ? header + DESCRIBE_SIZE : nullptr;
}
