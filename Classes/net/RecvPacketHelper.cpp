/*
 * Steps through the described fields of a borrowed buffer, keeping the position between calls so
 * that each GetData() resumes after the field before.
 */
#include "net/RecvPacketHelper.h"

CRecvPacketHelper::CRecvPacketHelper(const void* data, std::size_t size)
    : m_wDataSize(data ? static_cast<std::uint16_t>(size > 0xFFFF ? 0xFFFF : size) : 0),
      m_pData(static_cast<const std::uint8_t*>(data))
{
}

const std::uint8_t* CRecvPacketHelper::GetData(tagDataDescribe& describe)
{
    std::size_t position = m_wPosition;
    const std::uint8_t* data = protocol::nextDescribedField(m_pData, m_wDataSize, position, describe);
    m_wPosition = static_cast<std::uint16_t>(position);
    return data;
}
