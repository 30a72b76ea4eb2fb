#pragma once
// Filling the placeholders of a text-table entry. The table is an asset, so it is never read
// as a printf format: each "%d" or "%s" takes the next of the given values in order, and a
// placeholder left without a value stays empty. No entry can make a screen read an argument
// that is not there.

#include <initializer_list>
#include <string>

std::string formatText(const std::string& format, std::initializer_list<std::string> values);
