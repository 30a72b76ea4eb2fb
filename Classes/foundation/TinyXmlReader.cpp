/*
 * Loads an XML file on its first request and answers later requests for that path from
 * m_documents.
 */
#include "foundation/TinyXmlReader.h"

#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

TinyXMLDocument* TinyXmlReader::open(const std::string& path)
{
    if (path.empty()) {
        engine::log("can not read xml file");
        return nullptr;
    }
    const auto cached = m_documents.find(path);
    // Failed loads are cached too, so a missing file is read and logged once, not at each lookup.
    if (cached != m_documents.end()) return cached->second.get();

    auto document = std::make_unique<TinyXMLDocument>();
    if (const std::optional<std::string> data = engine::FileUtils::instance().readString(path)) {
        // The data counts up to its first NUL, as a text file should.
        const std::size_t length = strnlen(data->data(), data->size());
        if (document->Parse(data->data(), length) != tinyxml2::XML_SUCCESS)
            engine::log("xml file %s does not parse: %s", path.c_str(), document->ErrorStr());
    } else {
        engine::log("can not read xml file %s", path.c_str());
    }
    // Taken before the move empties `document`; the object itself stays at the same address.
    TinyXMLDocument* opened = document.get();
    m_documents.emplace(path, std::move(document));
    return opened;
}
