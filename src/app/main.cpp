// floorclaim: one program, several ways to run the game.
//     floorclaim              play (the desktop player; headless until it exists)
//     floorclaim sim ...      the game without a window (docs/sim.md)
#include <cstdio>
#include <string>
#include <vector>

#include "app/arena.h"
#include "app/sim.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "sim") return app::RunSim({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "arena") return app::RunArena({args.begin() + 1, args.end()});
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        std::printf("usage: floorclaim [sim OPTIONS]\n\n%s", app::SimUsage());
        return 0;
    }
    return app::RunHeadlessPlay(args);
}
