#pragma once

#include <string>
#include <vector>

// What the index switch did, in order, across the window and the connection.
using RecordedSteps = std::vector<std::string>;
