/*
 * Copies the format character by character and puts the next value in place of each placeholder.
 * Surplus values are ignored, and a '%' before another character stays as written.
 */
#include "foundation/TextFormat.h"

std::string formatText(const std::string& format, std::initializer_list<std::string> values)
{
    std::string result;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool placeholder =
            format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'd' || format[i + 1] == 's');
        if (!placeholder) {
            result += format[i];
            continue;
        }
        if (value != values.end()) result += *value++;
        ++i;
    }
    return result;
}
