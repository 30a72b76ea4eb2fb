/*
 * Writes a dictionary as XML text by recursion: writeDict emits each key and hands its value to
 * writeValue, which calls writeDict again for a nested dictionary. Both append to one string, and
 * depth sets the indentation, four spaces a level.
 */
#include "Plist.h"

#include <cstdio>

namespace assetgen {

namespace {

// Quotes need no escape because the text goes between tags, not into attributes.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

void writeDict(std::string& out, const PlistDict& dict, int depth);

void writeValue(std::string& out, const PlistValue& value, int depth)
{
    std::string indent(size_t(depth) * 4, ' ');
    if (const int* i = std::get_if<int>(&value.value)) {
        out += indent + "<integer>" + std::to_string(*i) + "</integer>\n";
    } else if (const PlistReal* r = std::get_if<PlistReal>(&value.value)) {
        char buffer[64];
        // Six fixed decimals, so 0.45 is written as 0.450000 and finer differences are lost.
        std::snprintf(buffer, sizeof buffer, "%.6f", r->value);
        out += indent + "<real>" + buffer + "</real>\n";
    } else if (const std::string* s = std::get_if<std::string>(&value.value)) {
        out += indent + "<string>" + escaped(*s) + "</string>\n";
    } else if (const bool* b = std::get_if<bool>(&value.value)) {
        out += indent + (*b ? "<true/>\n" : "<false/>\n");
    } else {
        // Only a dictionary is left here; a type added to the variant needs its own branch above,
        // or std::get throws.
        writeDict(out, std::get<PlistDict>(value.value), depth);
    }
}

void writeDict(std::string& out, const PlistDict& dict, int depth)
{
    std::string indent(size_t(depth) * 4, ' ');
    out += indent + "<dict>\n";
    // Keys keep the vector's order and are not checked for repeats.
    for (const auto& [key, value] : dict) {
        out += indent + "    <key>" + escaped(key) + "</key>\n";
        writeValue(out, value, depth + 1);
    }
    out += indent + "</dict>\n";
}

}  // namespace

std::string writePlist(const PlistDict& top)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    writeDict(out, top, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace assetgen
