// floorclaim: one program, several ways to run the game.
//     floorclaim              play in a window (the desktop player, src/app/play.cpp)
//     floorclaim sim ...      the game without a window (docs/sim.md)
//     floorclaim arena ...    autopilot-against-bot matches on every level, in parallel
//     floorclaim check ...    a level's problems and its autopilot-against-bot figures, for designers
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_common.h"
#include "app/arena.h"
#include "app/check.h"
#include "app/play.h"
#include "app/sim.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::RemoveStaleScratchDirs();  // left by runs that were killed
    if (!args.empty() && args[0] == "sim") return app::RunSim({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "arena") return app::RunArena({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "check") return app::RunCheck({args.begin() + 1, args.end()});
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        std::printf("%s\n%s\n%s\n%s", app::PlayUsage(), app::SimUsage(), app::ArenaUsage(),
                    app::CheckUsage());
        return 0;
    }
    return app::RunPlay(args);
}
