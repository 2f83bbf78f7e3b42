// `floorclaim sim`: the game without a window, for tests, replays and designers.
#pragma once

#include <string>
#include <vector>

namespace app {

int RunSim(const std::vector<std::string>& args);
const char* SimUsage();

}  // namespace app
