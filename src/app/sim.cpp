// The headless simulation: parse the flags, load the levels (every problem reported, nothing written when
// one is found), prepare the data directory, run the frames with the input script, write the trace, print
// the board. Exit codes: 0 done, 1 the levels or the data directory are unusable, 2 bad usage or script.
#include "app/sim.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/app_common.h"
#include "platform/data_dir.h"
#include "platform/input_script.h"
#include "scene/game_session.h"
#include "scene/level_file.h"

namespace app {

namespace fs = std::filesystem;

const char* SimUsage() {
    return "usage: floorclaim sim [options]\n"
           "  --level-dir DIR   level files (default: levels/)\n"
           "  --level N         saved level number to start from\n"
           "  --seed N          random seed (default 1)\n"
           "  --frames N        frames to run (default 3600)\n"
           "  --dt SECONDS      frame step (default 1/60)\n"
           "  --data-dir DIR    saves, preferences, analytics (default: a fresh temporary directory)\n"
           "  --input FILE      input script (docs/sim.md)\n"
           "  --trace FILE      JSON lines trace of the run\n"
           "  --board           print the board at the end\n"
           "  --log             print the debug log as it is written\n"
           "  --autopilot       the player's cube plays itself with the bot's planner\n";
}

namespace {

struct SimFlags {
    fs::path levelDir;
    std::optional<int> level;
    std::uint64_t seed = 1;
    std::uint64_t frames = 3600;
    float dt = 1.0f / 60.0f;
    std::optional<fs::path> dataDir;
    std::optional<std::string> input, trace;
    bool board = false, log = false, autopilot = false;
};

bool ParseUnsigned(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    out = std::strtoull(s.c_str(), &end, 10);
    return end == s.c_str() + s.size();
}

// Returns 0 when parsed, else the exit code (after printing why).
int ParseFlags(const std::vector<std::string>& args, SimFlags& f) {
    auto usage = [](const std::string& why) {
        std::fprintf(stderr, "floorclaim sim: %s\n%s", why.c_str(), SimUsage());
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        std::uint64_t n = 0;
        if (a == "--board")
            f.board = true;
        else if (a == "--log")
            f.log = true;
        else if (a == "--autopilot")
            f.autopilot = true;
        else if (a == "--level-dir") {
            if (!value(v)) return usage("--level-dir needs a directory");
            f.levelDir = v;
        } else if (a == "--level") {
            if (!value(v) || !ParseUnsigned(v, n) || n > 1000000)
                return usage("--level needs a level number (0 or more)");
            f.level = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v) || !ParseUnsigned(v, n)) return usage("--seed needs a whole number");
            f.seed = n;
        } else if (a == "--frames") {
            if (!value(v) || !ParseUnsigned(v, n)) return usage("--frames needs a whole number");
            f.frames = n;
        } else if (a == "--dt") {
            char* end = nullptr;
            if (!value(v)) return usage("--dt needs a number of seconds");
            const float dt = std::strtof(v.c_str(), &end);
            if (end != v.c_str() + v.size() || !(dt > 0) || dt > 1)
                return usage("--dt needs seconds between 0 and 1");
            f.dt = dt;
        } else if (a == "--data-dir") {
            if (!value(v)) return usage("--data-dir needs a directory");
            f.dataDir = v;
        } else if (a == "--input") {
            if (!value(v)) return usage("--input needs a file");
            f.input = v;
        } else if (a == "--trace") {
            if (!value(v)) return usage("--trace needs a file");
            f.trace = v;
        } else {
            return usage("unknown option '" + a + "'");
        }
    }
    return 0;
}

class FileTrace : public engine::TraceSink {
  public:
    explicit FileTrace(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}
    bool ok() const { return static_cast<bool>(out_); }
    void Write(std::uint64_t frame, double time, std::string_view event,
               std::initializer_list<engine::TraceField> fields) override {
        out_ << engine::FormatTraceLine(frame, time, event, fields) << '\n';
    }

  private:
    std::ofstream out_;
};

int Run(const SimFlags& f) {
    const auto levels = LoadLevelsOrReport(f.levelDir.empty() ? DefaultLevelDir() : f.levelDir, "floorclaim");
    if (!levels) return 1;
    engine::InputScript script;
    if (f.input) {
        std::string error;
        if (!script.LoadFile(*f.input, error)) {
            std::fprintf(stderr, "floorclaim sim: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<FileTrace> trace;
    if (f.trace) {
        trace = std::make_unique<FileTrace>(*f.trace);
        if (!trace->ok()) {
            std::fprintf(stderr, "floorclaim sim: cannot write the trace file %s\n", f.trace->c_str());
            return 2;
        }
    }
    ScratchDir temp("sim");
    fs::path dataDir;
    if (f.dataDir) {
        dataDir = *f.dataDir;
    } else {
        if (temp.Path().empty()) {
            std::fprintf(stderr, "floorclaim sim: cannot create a temporary data directory\n");
            return 1;
        }
        dataDir = temp.Path();
    }
    if (!PrepareOrReport(dataDir, "floorclaim sim")) return 1;
    scene::SessionOptions options;
    options.dataDir = dataDir;
    options.seed = f.seed;
    options.level = f.level;
    options.echoLog = f.log;
    options.scene.autopilot = f.autopilot;
    std::uint64_t frames = 0;
    {
        scene::GameSession session(levels, options);
        session.SetScript(f.input ? &script : nullptr);
        session.SetTrace(trace.get());
        for (; frames < f.frames && !session.QuitRequested(); ++frames) session.Step(f.dt);
        if (f.board) std::printf("%s", session.BoardPicture().c_str());
        if (f.board) {
            const auto won = session.Won();
            std::printf("%llu frames (%.1f s of play): %s\n", static_cast<unsigned long long>(frames),
                        static_cast<double>(frames) * static_cast<double>(f.dt),
                        won ? (*won ? "Player win" : "Bot win") : "level still running");
        }
        session.SetTrace(nullptr);
    }
    return 0;
}

}  // namespace

int RunSim(const std::vector<std::string>& args) {
    SimFlags f;
    if (int code = ParseFlags(args, f)) return code;
    return Run(f);
}

}  // namespace app
