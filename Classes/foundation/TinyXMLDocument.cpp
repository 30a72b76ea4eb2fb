/*
 * Finds entry texts directly beneath the root element; the returned pointer belongs to the
 * document and is valid only as long as its node.
 */
#include "foundation/TinyXMLDocument.h"

#include "engine/Log.h"

TinyXMLDocument::TinyXMLDocument() : tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE) {}

const char* TinyXMLDocument::readString(const char* key) const
{
    const tinyxml2::XMLElement* root = RootElement();
    if (!root) {
        engine::log("read root node error");
        return "";
    }
    if (!key) return nullptr;
    const tinyxml2::XMLElement* entry = root->FirstChildElement(key);
    return entry ? entry->GetText() : nullptr;
}
