// The programs' scratch directories: a run given --data-dir makes none, a run without one removes its own at
// exit, and a start removes those that runs killed with SIGKILL left behind (named with their owner's pid),
// leaving the directories of live processes and everything else alone. Each test gives the program its own
// TMPDIR, so nothing outside the test is looked at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "session_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FreshDir;

struct TempDirs {
    fs::path tmp = FreshDir("tmpdir");
    fs::path data = FreshDir("scratch-data");
    ~TempDirs() {
        std::error_code ec;
        fs::remove_all(tmp, ec);
        fs::remove_all(data, ec);
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Starts `floorclaim` with `args` and TMPDIR set, its output thrown away.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& tmp) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(FLOORCLAIM_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(FLOORCLAIM_BINARY, argv.data());
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

int RunToEnd(const std::vector<std::string>& args, const fs::path& tmp) {
    const int status = Wait(Spawn(args, tmp));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits (up to 30 s) until `ready` holds; false when it never did.
bool WaitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 3000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

const std::vector<std::string> kLongRun{"sim", "--frames", "1000000000", "--level-dir",
                                        std::string(FLOORCLAIM_SOURCE_DIR) + "/levels"};

TEST(ScratchDirTest, ARunGivenADataDirectoryMakesNoScratchDirectory) {
    TempDirs d;
    std::vector<std::string> args = kLongRun;
    args.insert(args.end(), {"--data-dir", d.data.string()});
    const pid_t pid = Spawn(args, d.tmp);
    // The first launch writes the preference file while the scene is created: the run is under way.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(d.data / "preferences.json"); }));
    EXPECT_EQ(d.Entries(), std::vector<std::string>{});
    ::kill(pid, SIGKILL);
    Wait(pid);
    EXPECT_EQ(d.Entries(), std::vector<std::string>{}) << "a killed run leaves nothing behind";
}

TEST(ScratchDirTest, ARunRemovesItsOwnAtExitAndAStartRemovesThoseOfKilledRuns) {
    TempDirs d;
    const std::string levels = std::string(FLOORCLAIM_SOURCE_DIR) + "/levels";
    EXPECT_EQ(RunToEnd({"sim", "--frames", "5", "--level-dir", levels}, d.tmp), 0);
    EXPECT_EQ(d.Entries(), std::vector<std::string>{}) << "removed at exit";

    // A run without --data-dir killed in the middle leaves its scratch directory behind.
    const pid_t pid = Spawn(kLongRun, d.tmp);
    EXPECT_TRUE(WaitFor([&] {
        for (const auto& e : fs::directory_iterator(d.tmp))
            if (fs::exists(e.path() / "preferences.json")) return true;
        return false;
    }));
    ::kill(pid, SIGKILL);
    Wait(pid);
    const std::vector<std::string> left = d.Entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("floorclaim-sim-" + std::to_string(pid) + "-", 0), 0u) << left[0];

    // Beside it: a live process's scratch directory (this test's own pid), and directories not named as
    // scratch directories are.
    const std::vector<std::string> kept{"floorclaim-data-12",
                                        "floorclaim-sim-" + std::to_string(::getpid()) + "-7",
                                        "floorclaim-sim-x-7", "other-1-2"};
    for (const std::string& name : kept) fs::create_directory(d.tmp / name);
    EXPECT_EQ(RunToEnd({"sim", "--frames", "1", "--level-dir", levels, "--data-dir", d.data.string()}, d.tmp),
              0);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(d.Entries(), expected);
}

}  // namespace
