#pragma once
// XML property lists as the asset generator writes them:
//   <plist version="1.0"><dict> <key>k</key><value/> ... </dict></plist>
// with values <dict>, <array>, <string>, <integer>, <real>, <true/> and <false/>.
// Anything else is refused with a message naming the problem, never half-read.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class PlistValue {
public:
    enum class Kind { Dict, Array, String, Integer, Real, Boolean };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue makeDict(Dict entries);
    static PlistValue makeArray(Array items);
    static PlistValue makeString(std::string text);
    static PlistValue makeInteger(std::int64_t value);
    static PlistValue makeReal(double value);
    static PlistValue makeBoolean(bool value);

    Kind kind() const { return m_kind; }
    bool isDict() const { return m_kind == Kind::Dict; }
    bool isNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Real; }

    // Dictionary member, or null when this is no dictionary or has no such key.
    const PlistValue* find(const std::string& key) const;
    const Dict& dict() const { return m_dict; }
    const Array& array() const { return m_array; }
    const std::string& string() const { return m_string; }
    std::int64_t integer() const { return m_kind == Kind::Real ? static_cast<std::int64_t>(m_real) : m_integer; }
    double real() const { return m_kind == Kind::Integer ? static_cast<double>(m_integer) : m_real; }
    bool boolean() const { return m_boolean; }

private:
    Kind m_kind = Kind::Dict;
    Dict m_dict;
    Array m_array;
    std::string m_string;
    std::int64_t m_integer = 0;
    double m_real = 0.0;
    bool m_boolean = false;
};

struct PlistResult {
    std::optional<PlistValue> root;  // the top dictionary
    std::string error;  // why there is none
};

PlistResult parsePlist(const std::string& xml);
// Reads a file found through FileUtils.
PlistResult readPlistFile(const std::string& name);

}  // namespace engine
