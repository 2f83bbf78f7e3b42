// `floorclaim sim` as a designer or a script runs it: flags, errors and their exit codes, the board
// picture, and the same trace for the same levels, seed and input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;

using Result = testing_support::ProgramResult;  // standard output and standard error together in `out`

Result RunFloorclaim(const std::string& args) {
    return testing_support::RunShell(std::string(FLOORCLAIM_BINARY) + " " + args + " 2>&1");
}

using testing_support::ReadFile;

struct Dirs : testing_support::ScratchFiles {
    Dirs() : ScratchFiles("cli") {}
};

const std::string kLevels = std::string(FLOORCLAIM_SOURCE_DIR) + "/levels";

TEST(SimCliTest, EachCommandsHelpPrintsItsUsageAndExitsZero) {
    for (const char* command : {"sim", "arena", "check"}) {
        const Result r = RunFloorclaim(std::string(command) + " --help");
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_NE(r.out.find(std::string("usage: floorclaim ") + command), std::string::npos) << r.out;
    }
    // After other flags too, and for the player: the usage, and no window opened, no frame run.
    const Result r = RunFloorclaim("--frames 5 --help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: floorclaim [options]"), std::string::npos) << r.out;
}

TEST(SimCliTest, UnknownFlagsAndBadValuesPrintTheUsageAndExitTwo) {
    // Whole numbers never wrap or saturate and take no spaces or signs; floats are finite.
    for (const char* args :
         {"sim --frobnicate", "sim --frames", "sim --dt -1", "sim --seed x",
          "sim --frames 99999999999999999999999", "sim --frames ' -1'", "sim --frames +5",
          "sim --seed 18446744073709551616", "sim --level -1", "sim --dt nan", "sim --dt inf"}) {
        const Result r = RunFloorclaim(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find("usage: floorclaim sim"), std::string::npos) << args;
    }
}

TEST(SimCliTest, AnUnreadableScriptNamesItsLine) {
    Dirs d;
    const fs::path script = d.Write("bad.script", "1 joystick 0 1\n# fine\n7 wobble 3\n");
    const Result r = RunFloorclaim("sim --frames 5 --level-dir " + kLevels + " --input " + script.string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("bad.script:3: unknown command 'wobble'"), std::string::npos) << r.out;
}

TEST(SimCliTest, AnInputScriptThatIsNotARegularFileExitsTwoAtOnce) {
    // A device or a FIFO would otherwise be read without end, or block the run before its first frame.
    Dirs d;
    const fs::path fifo = d.root / "fifo.script";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& input : {std::string("/dev/zero"), d.root.string(), fifo.string()}) {
        const Result r = RunFloorclaim("sim --frames 5 --level-dir " + kLevels + " --input " + input);
        EXPECT_EQ(r.code, 2) << input << ": " << r.out;
        EXPECT_NE(r.out.find(input + ": cannot read the input script: not a regular file"), std::string::npos)
            << r.out;
    }
}

TEST(SimCliTest, ATraceThatCannotBeWrittenIsAnErrorWithExitThree) {
    Dirs d;
    for (const std::string& trace : {std::string("/dev/full"), (d.root / "no-dir" / "t.jsonl").string()}) {
        const Result r = RunFloorclaim("sim --frames 300 --level-dir " + kLevels + " --trace " + trace);
        EXPECT_EQ(r.code, 3) << trace << ": " << r.out;
        EXPECT_NE(r.out.find("cannot write the trace file " + trace + ": "), std::string::npos) << r.out;
    }
}

TEST(SimCliTest, ALevelEntryThatIsNotARegularFileStopsTheRun) {
    Dirs d;
    d.Write("levels/01-a.level", "grid:\n1.\n.2\nend\n");
    fs::create_directory(d.root / "levels" / "02-b.level");
    d.Write("levels/03-c.level", "grid:\n1.\n.2\nend\n");
    const Result r = RunFloorclaim("sim --frames 5 --level 1 --level-dir " + (d.root / "levels").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find((d.root / "levels" / "02-b.level").string() + ": not a regular file"),
              std::string::npos)
        << r.out;
}

TEST(SimCliTest, ALevelNameThatIsNotUtf8StopsTheRunAndEveryTraceLineIsJson) {
    Dirs d;
    d.Write("bad/01-a.level", "name: Caf\xe9\ngrid:\n1.\n.2\nend\n");
    const Result bad = RunFloorclaim("sim --frames 5 --level-dir " + (d.root / "bad").string());
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("01-a.level:1: 'name' is not valid UTF-8 text"), std::string::npos) << bad.out;
    d.Write("good/01-a.level", "name: Caf\xc3\xa9\ngrid:\n1.\n.2\nend\n");
    const fs::path trace = d.root / "t.jsonl";
    const Result good = RunFloorclaim("sim --frames 5 --level-dir " + (d.root / "good").string() +
                                      " --trace " + trace.string());
    ASSERT_EQ(good.code, 0) << good.out;
    std::istringstream lines(ReadFile(trace));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    EXPECT_GT(count, 0);
    EXPECT_NE(ReadFile(trace).find("\"name\":\"Caf\xc3\xa9\""), std::string::npos);
}

TEST(SimCliTest, MalformedLevelsAreAllReportedAndNothingIsWritten) {
    Dirs d;
    d.Write("levels/01-a.level", "grid:\n..Z\nend\n");
    d.Write("levels/02-b.level", "speed: 3\ngrid:\n1.2\nend\n");
    fs::create_directories(d.root / "data");
    const Result r = RunFloorclaim("sim --frames 5 --level 2 --level-dir " + (d.root / "levels").string() +
                                   " --data-dir " + (d.root / "data").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("01-a.level:2:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("02-b.level:1:"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(d.root / "data"));
}

TEST(SimCliTest, AnUnusableDataDirectoryIsAClearError) {
    Dirs d;
    const fs::path file = d.Write("plain-file", "x");
    const Result r =
        RunFloorclaim("sim --frames 5 --level-dir " + kLevels + " --data-dir " + (file / "sub").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("data directory"), std::string::npos) << r.out;
}

TEST(SimCliTest, TheSameSeedAndScriptGiveTheSameTrace) {
    Dirs d;
    const fs::path script = d.Write("run.script",
                                    "5 joystick 0 1\n40 joystick 1 0\n70 joystick 0 -1\n100 joystick -1 0\n"
                                    "130 joystick 0 1\n300 key R\n320 joystick 1 0\n");
    auto run = [&](const char* name, int seed) {
        const fs::path trace = d.root / name;
        const Result r =
            RunFloorclaim("sim --frames 900 --seed " + std::to_string(seed) + " --level-dir " + kLevels +
                          " --input " + script.string() + " --trace " + trace.string() + " --board");
        EXPECT_EQ(r.code, 0) << r.out;
        return std::make_pair(ReadFile(trace), r.out);
    };
    const auto a = run("a.jsonl", 11);
    const auto b = run("b.jsonl", 11);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    for (const char* ev : {"\"scene_load\"", "\"match_start\"", "\"tile\"", "\"level_start\"", "\"capture\""})
        EXPECT_NE(a.first.find(ev), std::string::npos) << ev;
    // The restart at frame 300 loads the scene a second time.
    EXPECT_NE(a.first.find("{\"frame\":301,\"time\":5,\"event\":\"scene_load\",\"scene\":0,\"load\":2}"),
              std::string::npos);
    // The board picture uses the level letters and the first trace line is the first frame.
    EXPECT_NE(a.second.find("frames"), std::string::npos);
    EXPECT_EQ(a.first.rfind("{\"frame\":1,", 0), 0u);
}

}  // namespace
