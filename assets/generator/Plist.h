// XML property lists as the engine reads them: dictionaries of integers, reals, strings and
// booleans, written with a fixed layout so the same content always gives the same bytes.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace assetgen {

struct PlistValue;
using PlistDict = std::vector<std::pair<std::string, PlistValue>>;

struct PlistReal {
    double value = 0;
};

struct PlistValue {
    std::variant<int, PlistReal, std::string, bool, PlistDict> value;
};

std::string writePlist(const PlistDict& top);

}  // namespace assetgen
