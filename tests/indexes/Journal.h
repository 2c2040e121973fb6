#pragma once

#include <string>
#include <vector>

// What the index switch did, in order, across the window and the connection.
using Journal = std::vector<std::string>;
