/*
 * Looks up one text by key in the reader's cached document.
 */
#include "foundation/ConfigMgr.h"

const char* ConfigMgr::text(const char* key)
{
    TinyXMLDocument* document = m_reader.open(TEXT_FILE);
    return document ? document->readString(key) : nullptr;
}
