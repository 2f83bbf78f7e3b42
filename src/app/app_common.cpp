#include "app/app_common.h"

#include <cstdio>
#include <random>

#include "platform/data_dir.h"

#ifndef FLOORCLAIM_SOURCE_DIR
#define FLOORCLAIM_SOURCE_DIR "."
#endif

namespace app {

namespace fs = std::filesystem;

fs::path DefaultLevelDir() {
    if (fs::exists("levels")) return "levels";
    return fs::path(FLOORCLAIM_SOURCE_DIR) / "levels";
}

std::shared_ptr<const scene::LevelSet> LoadLevelsOrReport(const fs::path& dir, const char* program) {
    auto levels = std::make_shared<scene::LevelSet>(scene::LoadLevelDir(dir));
    if (levels->errors.empty()) return levels;
    for (const auto& e : levels->errors) std::fprintf(stderr, "%s\n", scene::FormatError(e).c_str());
    std::fprintf(stderr, "%s: %zu problem%s in the level files; nothing was run\n", program,
                 levels->errors.size(), levels->errors.size() == 1 ? "" : "s");
    return nullptr;
}

bool PrepareOrReport(const fs::path& dir, const char* program) {
    const std::string problem = engine::PrepareDataDir(dir);
    if (problem.empty()) return true;
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    return false;
}

ScratchDir::ScratchDir(const std::string& stem) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        fs::path p = fs::temp_directory_path() / ("floorclaim-" + stem + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) path_ = p;
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

void ScratchDir::Empty() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace app
