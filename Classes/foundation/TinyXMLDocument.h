#pragma once
// A parsed XML document of the text table: the root element holds one element per key,
// named by the key, whose text is the entry.

#include <tinyxml2.h>

class TinyXMLDocument : public tinyxml2::XMLDocument {
public:
    // Entities are processed and whitespace inside texts is kept as written.
    TinyXMLDocument();

    // The text of the first element under the root named `key`; null when there is none or it
    // has no text. A document without a root element logs and returns "".
    const char* readString(const char* key) const;
};
