// `floorclaim` without a subcommand: the desktop player (a window with the board, mouse, touch and keys).
#pragma once

#include <string>
#include <vector>

namespace app {

int RunPlay(const std::vector<std::string>& args);
const char* PlayUsage();

}  // namespace app
