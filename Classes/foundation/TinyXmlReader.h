#pragma once
// Parsed XML files by path. Each file is read through the engine's file utilities and parsed
// once; the documents live as long as the reader, so pointers into them stay valid.

#include <map>
#include <memory>
#include <string>

#include "foundation/TinyXMLDocument.h"

class TinyXmlReader {
public:
    // The document of `path`. A file that cannot be read or parsed gives an empty document, on
    // which every lookup fails; an empty path logs and gives null.
    TinyXMLDocument* open(const std::string& path);

private:
    std::map<std::string, std::unique_ptr<TinyXMLDocument>> m_documents;
};
