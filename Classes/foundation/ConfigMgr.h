#pragma once
// The fixed texts of every screen, by key ("t" and a number), from the asset "xml/text.xml".

#include "foundation/Singleton.h"
#include "foundation/TinyXmlReader.h"

class ConfigMgr : public ans::Singleton<ConfigMgr, ans::SingletonBase> {
public:
    static constexpr const char* TEXT_FILE = "xml/text.xml";

    // The UTF-8 text of `key`, valid for the life of the program; null for a key the table
    // lacks, and null or "" for every key when the asset is missing or unreadable.
    const char* text(const char* key);

    TinyXmlReader& reader() { return m_reader; }

private:
    friend class ans::Singleton<ConfigMgr, ans::SingletonBase>;
    ConfigMgr() = default;

    TinyXmlReader m_reader;
};
