// The programs' flag tables: every value kind reads what it should and refuses the rest with exit 2 and
// the usage, the usage lists every flag in one column, and the last of a repeated flag wins.
#include "app/flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

struct Options {
    bool verbose = false;
    std::filesystem::path dir;
    std::optional<std::string> out;
    std::string name;
    std::uint64_t count = 5;
    std::optional<int> level;
    unsigned jobs = 0;
    float dt = 0.5f;
    std::optional<double> limit;
};

FlagTable Table(Options& o) {
    return {
        {"--verbose", "", "say more", Switch(o.verbose)},
        {"--dir", "DIR", "a directory", Text(o.dir)},
        {"--out", "FILE", "a file", Text(o.out)},
        {"--name", "TEXT", "a name\nthat is not empty", NonEmptyText(o.name)},
        {"--count", "N", "a count", Whole(o.count)},
        {"--level", "N", "a level", Whole(o.level, 0, 100)},
        {"--jobs", "N", "workers", Whole(o.jobs, 1)},
        {"--dt", "SECONDS", "a step", Number(o.dt, 0, 1)},
        {"--limit", "SECS", "a limit", Number(o.limit, 0, 1e6)},
    };
}

int Parse(const std::vector<std::string>& args, Options& o) {
    testing::internal::CaptureStderr();
    const int code = ParseFlags(args, Table(o), "test", "usage text\n").value_or(0);
    const std::string err = testing::internal::GetCapturedStderr();
    if (code != 0) {
        EXPECT_NE(err.find("usage text"), std::string::npos) << err;
    }
    return code;
}

TEST(FlagsTest, EachKindStoresItsValue) {
    Options o;
    ASSERT_EQ(
        Parse({"--verbose", "--dir", "levels", "--out", "t.jsonl", "--name", "x", "--count",
               "18446744073709551615", "--level", "100", "--jobs", "3", "--dt", "0.25", "--limit", "1e6"},
              o),
        0);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.dir, "levels");
    EXPECT_EQ(o.out, "t.jsonl");
    EXPECT_EQ(o.name, "x");
    EXPECT_EQ(o.count, 18446744073709551615u);
    EXPECT_EQ(o.level, 100);
    EXPECT_EQ(o.jobs, 3u);
    EXPECT_EQ(o.dt, 0.25f);
    EXPECT_EQ(o.limit, 1e6);
}

TEST(FlagsTest, NothingGivenKeepsTheDefaultsAndTheLastOfARepeatWins) {
    Options o;
    ASSERT_EQ(Parse({}, o), 0);
    EXPECT_EQ(o.count, 5u);
    EXPECT_FALSE(o.level);
    ASSERT_EQ(Parse({"--count", "1", "--count", "2"}, o), 0);
    EXPECT_EQ(o.count, 2u);
}

TEST(FlagsTest, BadArgumentsExitTwoWithTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},
        {"verbose"},
        {"--count"},
        {"--count", "99999999999999999999999"},
        {"--count", "18446744073709551616"},
        {"--count", " -1"},
        {"--count", "-1"},
        {"--count", "+1"},
        {"--count", " 1"},
        {"--count", ""},
        {"--level", "101"},
        {"--jobs", "0"},
        {"--jobs", "4294967296"},
        {"--dt", "0"},
        {"--dt", "1.5"},
        {"--dt", "nan"},
        {"--dt", "inf"},
        {"--limit", "-inf"},
        {"--limit", "1e309"},
        {"--name", ""},
        {"--dir"},
    };
    for (const auto& args : cases) {
        Options o;
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "]";
        EXPECT_EQ(Parse(args, o), 2) << shown;
    }
}

TEST(FlagsTest, HelpPrintsTheUsageToStandardOutputAndStopsWithSuccess) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--verbose", "--help", "--count"}}) {
        Options o;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::optional<int> stop = ParseFlags(args, Table(o), "test", "usage text\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage text\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(*stop, 0);
    }
    // As a flag's value it is only a value.
    Options o;
    EXPECT_FALSE(ParseFlags({"--name", "--help"}, Table(o), "test", "").has_value());
    EXPECT_EQ(o.name, "--help");
}

TEST(FlagsTest, TheMessageSaysWhatTheFlagTakes) {
    Options o;
    testing::internal::CaptureStderr();
    ParseFlags({"--level", "101"}, Table(o), "test", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test: --level needs a whole number from 0 to 100, got '101'\n");
}

TEST(FlagsTest, TheUsageListsEveryFlagInOneColumn) {
    Options o;
    const std::string usage = FlagUsage("test [options]", Table(o), "more text\n");
    EXPECT_EQ(usage.rfind("usage: test [options]\n", 0), 0u) << usage;
    for (const char* line :
         {"  --verbose     say more\n", "  --dir DIR     a directory\n",
          "  --name TEXT   a name\n                that is not empty\n", "  --dt SECONDS  a step\n"})
        EXPECT_NE(usage.find(line), std::string::npos) << line << "in\n" << usage;
    EXPECT_EQ(usage.substr(usage.size() - 10), "more text\n");
}

}  // namespace
}  // namespace app
