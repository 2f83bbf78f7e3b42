// What the programs share: where the level files are when none is named, loading them with every problem
// reported, and temporary data directories that live as long as a run (the simulation's, the player's,
// arena workers').
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "scene/level_file.h"

namespace app {

// levels/ in the working directory, else the source tree's levels/.
std::filesystem::path DefaultLevelDir();

// The levels of `dir`, or nullptr after printing every problem as "file:line: what" and a summary that
// starts with `program` ("floorclaim", "floorclaim arena").
std::shared_ptr<const scene::LevelSet> LoadLevelsOrReport(const std::filesystem::path& dir,
                                                          const char* program);

// Creates the data directory if needed and checks it can be written; false after printing why, prefixed
// with `program`.
bool PrepareOrReport(const std::filesystem::path& dir, const char* program);

// A fresh directory under the system's temporary directory, removed with everything in it when the object
// goes. Path() is empty when no directory could be made.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& stem);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Removes what the directory holds, keeping the directory.
    void Empty() const;

  private:
    std::filesystem::path path_;
};

}  // namespace app
