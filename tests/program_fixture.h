// Running the floorclaim program itself from a test, as a designer runs it from a shell: its exit code, its
// standard output and its standard error apart, and a scratch directory for the level files a run reads,
// removed when the test ends.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "session_fixture.h"

namespace testing_support {

struct ProgramResult {
    int code = -1;  // the exit code; -1 when the program did not exit by itself
    std::string out, err;
};

// A fresh directory under the system's temporary one, gone at the end of the test.
struct ScratchFiles {
    fs::path root;
    explicit ScratchFiles(const std::string& stem) : root(FreshDir(stem)) {}
    ~ScratchFiles() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;
    // Writes `text` to `name` (a path relative to the root, folders made as needed) and returns its path.
    fs::path Write(const std::string& name, const std::string& text) const {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
        return root / name;
    }
};

inline std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a shell command line and collects its standard output and exit code.
inline ProgramResult RunShell(const std::string& cmd) {
    ProgramResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Runs `floorclaim ARGS` through the shell; standard error goes through a file in `scratch`.
inline ProgramResult RunProgram(const ScratchFiles& scratch, const std::string& args) {
    const fs::path errFile = scratch.root / "stderr.txt";
    ProgramResult r = RunShell(std::string(FLOORCLAIM_BINARY) + " " + args + " 2>" + errFile.string());
    r.err = ReadFile(errFile);
    return r;
}

}  // namespace testing_support
