// Persistent stores of the engine: the key-value save store for small records ("Option", "Level") and the
// integer preference store ("first_start").
//
// What they must do: keep their contents in memory, read their file once when constructed, and write the
// whole file again on every change so that the change survives the end of the app (and a crash or power
// loss right after the call returns). The game never asks for a flush: every Save / SetInt is durable by
// itself.
//
// Assumptions: one process owns the data directory; everything runs on the main thread; the directory
// already exists (see PrepareDataDir in data_dir.h). Records are small, so rewriting the whole file on
// every change is cheap.
//
// File formats (JSON, UTF-8):
//   save store:        {"Level": {"CurrentLevel": 7}, "Option": {"sfx": true, "vibration": false}}
//   preference store:  {"first_start": 1}
// A number written with a fraction or exponent is a double, without one an int64.
//
// Durable write: the new text goes to "<file>.tmp" in the same directory, which is fsynced, renamed over the
// file, and then the directory is fsynced so that the rename itself is on disk. A crash at any point leaves
// either the old file or the new one, never a mix. A leftover "<file>.tmp" is ignored when loading and
// replaced by the next save.
//
// Damaged files (unreadable, not JSON, wrong shape) are never overwritten: they are renamed aside to
// "<file>.damaged-YYYYmmdd-HHMMSS" (with "-1", "-2", ... when that name is taken), reported once through
// the ErrorReporter with the reason, and the store starts empty so the callers' defaults apply.
//
// Data structures: std::map of key -> record (save store) and key -> int64 (preference store); the map
// order is the key order of the written file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace engine {

using StoreValue = std::variant<bool, std::int64_t, double, std::string>;
using StoreRecord = std::map<std::string, StoreValue>;
// Receives one human-readable line per failure; the game routes it to the debug log's error channel.
using ErrorReporter = std::function<void(const std::string&)>;

class KeyValueStore {
  public:
    // Loads the file at once. A missing file is an empty store; a damaged one is set aside and reported.
    KeyValueStore(std::filesystem::path file, ErrorReporter onError);

    bool HasKey(const std::string& key) const;

    // The stored record merged over `fallback`: every field of fallback, replaced by the stored field of the
    // same name when its type fits. int64 and double interconvert (a double only when it is a whole number
    // that an int64 can hold); a bool never becomes a number and a number never becomes a bool; a string
    // fits only a string. Stored fields that fallback lacks are not returned. Absent key -> fallback.
    StoreRecord Load(const std::string& key, const StoreRecord& fallback) const;

    // Replaces the record under key and writes the whole file durably before returning. Returns false and
    // reports once through onError (file path and system error) when the write fails; the in-memory value
    // is still updated so the run goes on with it. A record that cannot be written as JSON (a NaN or
    // infinite double, a string that is not UTF-8) is refused: false, reported, and nothing changes.
    bool Save(const std::string& key, const StoreRecord& record);

    const std::filesystem::path& File() const;

  private:
    std::filesystem::path file_;
    ErrorReporter onError_;
    std::map<std::string, StoreRecord> records_;
    bool damagedInPlace_ = false;  // a damaged file that could not be moved aside; never write over it
};

class PreferenceStore {
  public:
    PreferenceStore(std::filesystem::path file, ErrorReporter onError);

    bool HasKey(const std::string& key) const;
    std::int64_t GetInt(const std::string& key, std::int64_t fallback) const;
    // Stores the value and writes the file durably; false (reported) when the write fails, the in-memory
    // value is still updated.
    bool SetInt(const std::string& key, std::int64_t value);

    const std::filesystem::path& File() const;

  private:
    std::filesystem::path file_;
    ErrorReporter onError_;
    std::map<std::string, std::int64_t> values_;
    bool damagedInPlace_ = false;
};

namespace store_detail {

// Test hook: called after "<file>.tmp" has been written and fsynced, just before it is renamed over the file.
// A test sets it in a forked child to _exit() there, which is what a crash at that moment looks like.
// An empty function removes the hook.
void SetCrashBeforeRenameHook(std::function<void()> hook);

// The first free name for setting `file` aside: "<file>.damaged-<stamp>", else "...-1", "...-2", ...
std::filesystem::path FreeSetAsidePath(const std::filesystem::path& file, const std::string& stamp);

}  // namespace store_detail

}  // namespace engine
