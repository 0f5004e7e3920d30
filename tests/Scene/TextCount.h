#pragma once
// Counting in the text the export tests write.
#include <string>

namespace scene_test {

// How often what occurs in text, overlapping occurrences included.
inline int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace scene_test
