// Persistent stores: loading, validation, setting damaged files aside, and durable whole-file writes.
//
// Loading (both stores): read the whole file with POSIX calls so that every failure has an errno; a missing
// file (ENOENT, or ENOTDIR for a parent that is not a directory) is an empty store. The text is parsed with
// nlohmann-json and checked for the store's shape into a temporary map, which is committed only when the
// whole file is good; any problem (unreadable, not JSON, not an object, a value of the wrong kind) sets the
// file aside under a free "<file>.damaged-<stamp>" name and reports one line naming the file and the reason.
// If even the rename fails, the store remembers that the damaged file is still in place and refuses to write
// over it (each later save tries to move it aside first).
//
// Saving: the whole map is turned into JSON text first (refusing values JSON cannot hold: NaN, infinities,
// strings that are not UTF-8), then written by WriteDurably: unlink a leftover "<file>.tmp", create it
// exclusively, write, fsync, close, [test hook], rename over the file, fsync the directory. On failure the
// temporary file is removed and the error names the step, the path and strerror.
#include "platform/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace store_detail {

namespace {
std::function<void()>& CrashBeforeRenameHook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void SetCrashBeforeRenameHook(std::function<void()> hook) {
    CrashBeforeRenameHook() = std::move(hook);
}

fs::path FreeSetAsidePath(const fs::path& file, const std::string& stamp) {
    const std::string base = file.string() + ".damaged-" + stamp;
    std::error_code ec;
    fs::path candidate = base;
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

}  // namespace store_detail

namespace {

void Report(const ErrorReporter& onError, const std::string& message) {
    if (onError) onError(message);
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

fs::path DirectoryOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// "" on success, else what failed.
std::string SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "cannot open directory " + dir.string() + " to sync it: " + ErrnoText(errno);
    std::string error;
    if (::fsync(fd) != 0) error = "cannot sync directory " + dir.string() + ": " + ErrnoText(errno);
    ::close(fd);
    return error;
}

enum class ReadOutcome { kMissing, kRead, kUnreadable };

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::kMissing;
    std::string text;
    std::string error;
};

ReadResult ReadWholeFile(const fs::path& file) {
    ReadResult result;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return result;
        result.outcome = ReadOutcome::kUnreadable;
        result.error = ErrnoText(err);
        return result;
    }
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            result.text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            result.outcome = ReadOutcome::kUnreadable;
            result.error = ErrnoText(errno);
            ::close(fd);
            return result;
        }
    }
    ::close(fd);
    result.outcome = ReadOutcome::kRead;
    return result;
}

std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Renames a damaged file to a free set-aside name. Returns "" and sets *target on success.
std::string MoveAside(const fs::path& file, fs::path* target) {
    *target = store_detail::FreeSetAsidePath(file, LocalTimeStamp());
    if (::rename(file.c_str(), target->c_str()) != 0) return ErrnoText(errno);
    SyncDirectory(DirectoryOf(file));  // best effort: the rename is what matters, the old bytes are kept
    return "";
}

// Sets a damaged file aside and reports it once. Returns true when the damaged file is still in place.
bool SetAsideDamaged(const fs::path& file, const std::string& label, const std::string& reason,
                     const ErrorReporter& onError) {
    fs::path target;
    const std::string error = MoveAside(file, &target);
    if (error.empty()) {
        Report(onError, label + " " + file.string() + " is damaged (" + reason + "); moved it aside to " +
                            target.string() + " and started with defaults");
        return false;
    }
    Report(onError, label + " " + file.string() + " is damaged (" + reason +
                        "); could not move it aside to " + target.string() + ": " + error +
                        "; started with defaults and will not write over it");
    return true;
}

// Reads and checks a store file. `accept` checks the top-level object and takes its contents; it returns ""
// or the reason the contents are wrong. Returns true when a damaged file is still in place.
bool LoadStoreFile(const fs::path& file, const std::string& label, const ErrorReporter& onError,
                   const std::function<std::string(const json&)>& accept) {
    const ReadResult read = ReadWholeFile(file);
    if (read.outcome == ReadOutcome::kMissing) return false;
    std::string reason;
    if (read.outcome == ReadOutcome::kUnreadable) {
        reason = "cannot read it: " + read.error;
    } else {
        json doc;
        try {
            doc = json::parse(read.text);
        } catch (const json::parse_error& e) {
            reason = "not JSON: parse error at byte " + std::to_string(e.byte) + ": " + e.what();
        }
        if (reason.empty()) {
            if (!doc.is_object()) {
                reason = std::string("the top level is a JSON ") + doc.type_name() + ", not an object";
            } else {
                reason = accept(doc);
            }
        }
    }
    if (reason.empty()) return false;
    return SetAsideDamaged(file, label, reason, onError);
}

// "" on success, else which step failed with the path and strerror.
std::string WriteDurably(const fs::path& file, const std::string& text) {
    fs::path tmp = file;
    tmp += ".tmp";
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
        return "cannot remove the leftover " + tmp.string() + ": " + ErrnoText(errno);
    }
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + tmp.string() + ": " + ErrnoText(errno);
    auto fail = [&](const std::string& step, int err) {
        ::unlink(tmp.c_str());
        return step + " " + tmp.string() + ": " + ErrnoText(err);
    };
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail("cannot write", err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot sync", err);
    }
    if (::close(fd) != 0) return fail("cannot close", errno);
    if (const auto& hook = store_detail::CrashBeforeRenameHook()) hook();
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return "cannot rename " + tmp.string() + " over " + file.string() + ": " + ErrnoText(err);
    }
    return SyncDirectory(DirectoryOf(file));
}

// Writes text over file unless a damaged file is still in place and cannot be moved aside. Reports failures.
bool Commit(const fs::path& file, const std::string& text, const std::string& what, bool& damagedInPlace,
            const ErrorReporter& onError) {
    std::error_code ec;
    if (damagedInPlace && !fs::exists(fs::symlink_status(file, ec))) damagedInPlace = false;  // gone since
    if (damagedInPlace) {
        fs::path target;
        const std::string error = MoveAside(file, &target);
        if (error.empty()) {
            Report(onError, "moved the damaged " + file.string() + " aside to " + target.string());
        } else {
            Report(onError, "could not save " + what + " to " + file.string() +
                                ": the damaged file there could not be moved aside to " + target.string() +
                                ": " + error);
            return false;
        }
        damagedInPlace = false;
    }
    const std::string error = WriteDurably(file, text);
    if (!error.empty()) {
        Report(onError, "could not save " + what + " to " + file.string() + ": " + error);
        return false;
    }
    return true;
}

// JSON text parses non-negative integers as unsigned; only those above the int64 range are a problem.
bool IsTooLargeForInt64(const json& value) {
    return value.is_number_unsigned() &&
           value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

std::optional<StoreValue> ScalarOf(const json& value) {
    switch (value.type()) {
        case json::value_t::boolean:
            return StoreValue(value.get<bool>());
        case json::value_t::number_integer:
            return StoreValue(value.get<std::int64_t>());
        case json::value_t::number_unsigned:
            if (IsTooLargeForInt64(value)) return std::nullopt;
            return StoreValue(static_cast<std::int64_t>(value.get<std::uint64_t>()));
        case json::value_t::number_float:
            return StoreValue(value.get<double>());
        case json::value_t::string:
            return StoreValue(value.get<std::string>());
        default:
            return std::nullopt;
    }
}

std::string KindOf(const json& value) {
    if (IsTooLargeForInt64(value)) return "number too large for a 64-bit integer";
    return std::string("JSON ") + value.type_name();
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// A stored value converted to the type of `want`, or nothing when it does not fit.
std::optional<StoreValue> Fit(const StoreValue& stored, const StoreValue& want) {
    if (stored.index() == want.index()) return stored;
    if (std::holds_alternative<double>(want) && std::holds_alternative<std::int64_t>(stored)) {
        return StoreValue(static_cast<double>(std::get<std::int64_t>(stored)));
    }
    if (std::holds_alternative<std::int64_t>(want) && std::holds_alternative<double>(stored)) {
        const double d = std::get<double>(stored);
        // 2^63 is exactly representable; every whole double in [-2^63, 2^63) fits an int64.
        constexpr double kLimit = 9223372036854775808.0;
        if (std::isfinite(d) && d == std::trunc(d) && d >= -kLimit && d < kLimit) {
            return StoreValue(static_cast<std::int64_t>(d));
        }
    }
    return std::nullopt;
}

json JsonOf(const StoreValue& value) {
    return std::visit([](const auto& v) { return json(v); }, value);
}

}  // namespace

// ---- KeyValueStore ----

KeyValueStore::KeyValueStore(fs::path file, ErrorReporter onError)
    : file_(std::move(file)), onError_(std::move(onError)) {
    std::map<std::string, StoreRecord> loaded;
    damagedInPlace_ = LoadStoreFile(file_, "save file", onError_, [&](const json& doc) -> std::string {
        for (const auto& [key, value] : doc.items()) {
            if (!value.is_object()) {
                return "key " + Quoted(key) + " holds a " + KindOf(value) + ", not an object of scalars";
            }
            StoreRecord record;
            for (const auto& [field, fieldValue] : value.items()) {
                std::optional<StoreValue> scalar = ScalarOf(fieldValue);
                if (!scalar) {
                    return "field " + Quoted(field) + " of key " + Quoted(key) + " holds a " +
                           KindOf(fieldValue) + ", not a scalar";
                }
                record.emplace(field, std::move(*scalar));
            }
            loaded.emplace(key, std::move(record));
        }
        records_ = std::move(loaded);  // only a wholly good file is taken; otherwise the store stays empty
        return "";
    });
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return records_.count(key) != 0;
}

StoreRecord KeyValueStore::Load(const std::string& key, const StoreRecord& fallback) const {
    const auto found = records_.find(key);
    if (found == records_.end()) return fallback;
    StoreRecord result = fallback;
    for (auto& [field, value] : result) {
        const auto stored = found->second.find(field);
        if (stored == found->second.end()) continue;
        if (std::optional<StoreValue> fitted = Fit(stored->second, value)) value = std::move(*fitted);
    }
    return result;
}

bool KeyValueStore::Save(const std::string& key, const StoreRecord& record) {
    const std::string what = "key " + Quoted(key);
    for (const auto& [field, value] : record) {
        if (const double* d = std::get_if<double>(&value); d && !std::isfinite(*d)) {
            Report(onError_, "refused to save " + what + " to " + file_.string() + ": field " +
                                 Quoted(field) + " is not a finite number");
            return false;
        }
    }
    json doc = json::object();
    for (const auto& [k, r] : records_) {
        if (k == key) continue;
        json& out = doc[k] = json::object();
        for (const auto& [field, value] : r) out[field] = JsonOf(value);
    }
    json& out = doc[key] = json::object();
    for (const auto& [field, value] : record) out[field] = JsonOf(value);
    std::string text;
    try {
        text = doc.dump(2) + "\n";
    } catch (const json::type_error& e) {
        Report(onError_, "refused to save " + what + " to " + file_.string() + ": " + e.what());
        return false;
    }
    records_[key] = record;
    return Commit(file_, text, what, damagedInPlace_, onError_);
}

const fs::path& KeyValueStore::File() const {
    return file_;
}

// ---- PreferenceStore ----

PreferenceStore::PreferenceStore(fs::path file, ErrorReporter onError)
    : file_(std::move(file)), onError_(std::move(onError)) {
    std::map<std::string, std::int64_t> loaded;
    damagedInPlace_ = LoadStoreFile(file_, "preference file", onError_, [&](const json& doc) -> std::string {
        for (const auto& [key, value] : doc.items()) {
            std::optional<StoreValue> scalar = ScalarOf(value);
            if (!scalar || !std::holds_alternative<std::int64_t>(*scalar)) {
                return "key " + Quoted(key) + " holds a " + KindOf(value) + ", not an integer";
            }
            loaded.emplace(key, std::get<std::int64_t>(*scalar));
        }
        values_ = std::move(loaded);
        return "";
    });
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

std::int64_t PreferenceStore::GetInt(const std::string& key, std::int64_t fallback) const {
    const auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

bool PreferenceStore::SetInt(const std::string& key, std::int64_t value) {
    json doc = json::object();
    for (const auto& [k, v] : values_) doc[k] = v;
    doc[key] = value;
    std::string text;
    try {
        text = doc.dump(2) + "\n";
    } catch (const json::type_error& e) {  // a key that is not UTF-8
        Report(onError_,
               "refused to save preference " + Quoted(key) + " to " + file_.string() + ": " + e.what());
        return false;
    }
    values_[key] = value;
    return Commit(file_, text, "preference " + Quoted(key), damagedInPlace_, onError_);
}

const fs::path& PreferenceStore::File() const {
    return file_;
}

}  // namespace engine
