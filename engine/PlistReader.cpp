/*
 * Turns property list XML into a tree of PlistValue, or into a message that says why it cannot.
 * tinyxml2 parses the text, then parseValue and parseDict call each other down the elements,
 * passing the depth and one shared error string. The first failure writes that string and returns
 * an empty optional, which the callers hand straight up, so a partly built tree never reaches the
 * result. Values copy their text, so the result outlives the XML document.
 */
#include "engine/PlistReader.h"

#include "engine/FileUtils.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

using tinyxml2::XMLElement;

// Deep nesting is no sheet or particle description; refuse it before the stack suffers.
constexpr int kMaxDepth = 32;

// GetText() gives null for an element without text. The empty string in its place can go into a
// std::string, and makes an empty number fail to parse.
const char* textOf(const XMLElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

bool parseInteger(const char* text, std::int64_t& value)
{
    // strtoll reports overflow through errno but never clears it, so a stale value would refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || errno != 0) return false;
    while (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r') ++end;
    // Only white space may follow the digits: "12 " gives 12, while "12.5" stops at the point and
    // is refused.
    if (*end != '\0') return false;
    value = parsed;
    return true;
}

bool parseReal(const char* text, double& value)
{
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    // strtod also accepts "inf" and "nan", which the isfinite test refuses; ERANGE catches
    // magnitudes too large for a double.
    if (end == text || errno == ERANGE || !std::isfinite(parsed)) return false;
    while (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    value = parsed;
    return true;
}

std::optional<PlistValue> parseValue(const XMLElement* element, int depth, std::string& error);

std::optional<PlistValue> parseDict(const XMLElement* element, int depth, std::string& error)
{
    PlistValue::Dict entries;
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "key") != 0) {
            error = std::string("expected <key> in a dict, found <") + child->Name() + ">";
            return std::nullopt;
        }
        const std::string key = textOf(child);
        // Keys and values are siblings, so this steps from the key to its value, and the loop
        // header then steps on to the next key.
        child = child->NextSiblingElement();
        if (!child) {
            error = "key \"" + key + "\" has no value";
            return std::nullopt;
        }
        auto value = parseValue(child, depth + 1, error);
        if (!value) return std::nullopt;
        // A key that occurs twice keeps its last value.
        entries[key] = std::move(*value);
    }
    return PlistValue::makeDict(std::move(entries));
}

std::optional<PlistValue> parseValue(const XMLElement* element, int depth, std::string& error)
{
    // The top dictionary has depth 0, so a value inside 32 containers still passes and one inside
    // 33 does not. Testing before descending bounds the recursion.
    if (depth > kMaxDepth) {
        error = "nested too deeply";
        return std::nullopt;
    }
    const char* name = element->Name();
    if (std::strcmp(name, "dict") == 0) return parseDict(element, depth, error);
    if (std::strcmp(name, "array") == 0) {
        PlistValue::Array items;
        for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            auto item = parseValue(child, depth + 1, error);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PlistValue::makeArray(std::move(items));
    }
    if (std::strcmp(name, "string") == 0) return PlistValue::makeString(textOf(element));
    if (std::strcmp(name, "true") == 0) return PlistValue::makeBoolean(true);
    if (std::strcmp(name, "false") == 0) return PlistValue::makeBoolean(false);
    if (std::strcmp(name, "integer") == 0) {
        std::int64_t value = 0;
        if (parseInteger(textOf(element), value)) return PlistValue::makeInteger(value);
        error = std::string("bad integer \"") + textOf(element) + "\"";
        return std::nullopt;
    }
    if (std::strcmp(name, "real") == 0) {
        double value = 0;
        if (parseReal(textOf(element), value)) return PlistValue::makeReal(value);
        error = std::string("bad real \"") + textOf(element) + "\"";
        return std::nullopt;
    }
    error = std::string("unknown value <") + name + ">";
    return std::nullopt;
}

}  // namespace

// A default value is already an empty Dict, so each maker sets the kind along with the one field
// it fills.
PlistValue PlistValue::makeDict(Dict entries)
{
    PlistValue v;
    v.m_kind = Kind::Dict;
    v.m_dict = std::move(entries);
    return v;
}

PlistValue PlistValue::makeArray(Array items)
{
    PlistValue v;
    v.m_kind = Kind::Array;
    v.m_array = std::move(items);
    return v;
}

PlistValue PlistValue::makeString(std::string text)
{
    PlistValue v;
    v.m_kind = Kind::String;
    v.m_string = std::move(text);
    return v;
}

PlistValue PlistValue::makeInteger(std::int64_t value)
{
    PlistValue v;
    v.m_kind = Kind::Integer;
    v.m_integer = value;
    return v;
}

PlistValue PlistValue::makeReal(double value)
{
    PlistValue v;
    v.m_kind = Kind::Real;
    v.m_real = value;
    return v;
}

PlistValue PlistValue::makeBoolean(bool value)
{
    PlistValue v;
    v.m_kind = Kind::Boolean;
    v.m_boolean = value;
    return v;
}

// The pointer leads into this value's own map, so it is good only while this value lives
// unchanged.
const PlistValue* PlistValue::find(const std::string& key) const
{
    if (m_kind != Kind::Dict) return nullptr;
    auto found = m_dict.find(key);
    return found == m_dict.end() ? nullptr : &found->second;
}

PlistResult parsePlist(const std::string& xml)
{
    PlistResult result;
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        result.error = std::string("not well-formed XML: ") + document.ErrorStr();
        return result;
    }
    const XMLElement* plist = document.RootElement();
    if (!plist || std::strcmp(plist->Name(), "plist") != 0) {
        result.error = "the document is not a <plist>";
        return result;
    }
    const XMLElement* top = plist->FirstChildElement();
    if (!top || std::strcmp(top->Name(), "dict") != 0) {
        result.error = "the <plist> holds no top <dict>";
        return result;
    }
    // parseValue writes the error only when it fails, so success leaves it empty.
    result.root = parseValue(top, 0, result.error);
    return result;
}

PlistResult readPlistFile(const std::string& name)
{
    auto text = FileUtils::instance().readString(name);
    if (!text) return PlistResult{std::nullopt, "no file \"" + name + "\""};
    return parsePlist(*text);
}

}  // namespace engine
