#pragma once
// What a shape writer call produces, captured through a temporary file, and the numbers of SVG
// path data and points attributes.
#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/TempFiles.h"

namespace shape_test {

inline std::string Capture(const std::function<void(std::ofstream&)>& write)
{
    QOR::Test::TempFolder folder("wexlo-shape");
    const std::string path = folder.Path("out.txt").string();
    {
        std::ofstream out(path);
        write(out);
    }
    return QOR::Test::ReadBytes(folder.WPath("out.txt"));
}

// The numbers of a points attribute or of path data (commas, blanks and command letters split).
inline std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
            size_t used = 0;
            out.push_back(std::stod(text.substr(i), &used));
            i += used;
        } else {
            ++i;
        }
    }
    return out;
}

// The command letters of path data, in order.
inline std::string PathCommands(const std::string& d)
{
    std::string out;
    for (char c : d)
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E')
            out += c;
    return out;
}

}  // namespace shape_test
