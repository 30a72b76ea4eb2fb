/*
 * Fills the bus argument through one view at a time, clearing the whole record first so nothing
 * from an earlier fill shows through.
 */
#include "core/GBEventArg.h"

#include <cstring>

GBEventArg::GBEventArg() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

bool GBEventArg::setRaw(const void* data, std::size_t size)
{
    // The source must lie outside this record, because it is cleared before the copy.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // Exactly 81920 bytes fit and 81921 are refused; null is accepted only with size 0.
    if (size > GBEventRawView::kCapacity || (size > 0 && !data)) return false;
    if (size > 0) std::memcpy(raw.rawData, data, size);
    raw.rawSize = static_cast<uint32_t>(size);
    return true;
}

bool GBEventArg::setMessage(CMD_Command command, const void* payload, std::size_t size)
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    if (size > GBEventMessageView::kCapacity || (size > 0 && !payload)) return false;
    message.command = command;
    if (size > 0) std::memcpy(message.payload, payload, size);
    message.payloadSize = static_cast<uint32_t>(size);
    return true;
}
