#pragma once

#include <initializer_list>
#include <string>

// Expected blocks are written as their bytes, with text pieces appended as strings.
inline std::string bytes(std::initializer_list<int> values)
{
    std::string block;
    for (int value : values)
        block += static_cast<char>(value);
    return block;
}
