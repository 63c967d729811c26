/*
 * Keeps typed preference values in memory, each an Entry of a type name and a JSON value, and
 * writes them as {"format":1,"values":{key:{"type","value"}}}. Setters normalize values to valid
 * UTF-8 and finite numbers. put and remove mark the store dirty, call the virtual didChange, then
 * tell observers the key. flush snapshots under mutex_, clears dirty, and calls persist outside
 * that lock but under writeMutex_; a failed write sets dirty again. FilePreferences loads the file
 * at construction and writes on every change, or with a Scheduler batches changes into one write
 * per interval.
 */
#include "core/support/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <system_error>

#include "core/support/FileRead.h"
#include "core/support/Log.h"
#include "core/support/TextFold.h"

namespace vantorel {
namespace {
// Shared by load() and persist(), so any file persist writes can be read back at the next start.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

// Checks loaded values against what the getters expect, so get<bool> and get<std::string> in the
// getters cannot throw on file content; an unknown type name gives false.
bool valueMatches(const std::string& type, const Json& v) {
    if (type == "bool") return v.is_boolean();
    if (type == "int") return v.is_number_integer();
    if (type == "double") return v.is_number();
    if (type == "string" || type == "bytes") return v.is_string();
    if (type == "instant") return v.is_number_integer();
    // A list with any non-string item is refused.
    if (type == "stringList") return jsonAs<std::vector<std::string>>(v).has_value();
    if (type == "json") return v.is_object();
    return false;
}

// Every string and key below j made valid UTF-8: a bad byte would make every
// later dump of the store throw.
Json validUtf8Json(const Json& j) {
    if (j.is_string()) return TextFold::validUtf8(j.get_ref<const std::string&>());
    if (j.is_array()) {
        Json out = Json::array();
        for (const auto& item : j) out.push_back(validUtf8Json(item));
        return out;
    }
    if (j.is_object()) {
        Json out = Json::object();
        // Keys cleaned separately can collide; the later one in iteration order overwrites the
        // earlier.
        for (const auto& [k, v] : j.items()) out[TextFold::validUtf8(k)] = validUtf8Json(v);
        return out;
    }
    return j;
}

std::string errnoText() { return std::strerror(errno); }
} // namespace

std::optional<Preferences::Entry> Preferences::find(std::string_view key, std::string_view type) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (it->second.type == type) return it->second;
    // An int entry may be read as a double: setInt("x", 3) then getDouble("x") gives 3.0. getInt
    // on a "double" entry is absent, even for 3.0.
    if (type == "double" && it->second.type == "int") return it->second;
    return std::nullopt;
}

std::optional<bool> Preferences::getBool(std::string_view key) const {
    auto e = find(key, "bool");
    // Only "bool" entries reach here, and both setBool and valueMatches require a JSON boolean for
    // them.
    return e ? std::optional<bool>(e->value.get<bool>()) : std::nullopt;
}
std::optional<std::int64_t> Preferences::getInt(std::string_view key) const {
    auto e = find(key, "int");
    // jsonAs still refuses an unsigned value above INT64_MAX, which then reads as absent.
    return e ? jsonAs<std::int64_t>(e->value) : std::nullopt;
}
std::optional<double> Preferences::getDouble(std::string_view key) const {
    auto e = find(key, "double");
    return e ? jsonAs<double>(e->value) : std::nullopt;
}
std::optional<std::string> Preferences::getString(std::string_view key) const {
    auto e = find(key, "string");
    return e ? std::optional<std::string>(e->value.get<std::string>()) : std::nullopt;
}
std::optional<Instant> Preferences::getInstant(std::string_view key) const {
    auto e = find(key, "instant");
    // Millisecond values outside the years 1 to 9999 read as absent.
    return e ? jsonAs<Instant>(e->value) : std::nullopt;
}
std::optional<Bytes> Preferences::getBytes(std::string_view key) const {
    auto e = find(key, "bytes");
    // Bytes are stored as base64 text and decoded on each read.
    return e ? base64Decode(e->value.get<std::string>()) : std::nullopt;
}
std::optional<std::vector<std::string>> Preferences::getStringList(std::string_view key) const {
    auto e = find(key, "stringList");
    return e ? jsonAs<std::vector<std::string>>(e->value) : std::nullopt;
}
std::optional<Json> Preferences::getJson(std::string_view key) const {
    auto e = find(key, "json");
    return e ? std::optional<Json>(e->value) : std::nullopt;
}
bool Preferences::contains(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

void Preferences::setBool(std::string_view key, bool v) { put(key, {"bool", v}); }
void Preferences::setInt(std::string_view key, std::int64_t v) { put(key, {"int", v}); }
// A non-finite double is dropped and any earlier value stays: it would dump as null and fail
// valueMatches at the next load.
void Preferences::setDouble(std::string_view key, double v) {
    if (!std::isfinite(v)) {
        logger("Preferences")->warn("non-finite value for {} not stored", key);
        return;
    }
    put(key, {"double", v});
}
void Preferences::setString(std::string_view key, std::string_view v) { put(key, {"string", TextFold::validUtf8(v)}); }
// Stored as integer milliseconds, the form valueMatches requires for "instant".
void Preferences::setInstant(std::string_view key, Instant v) { put(key, {"instant", v.millis()}); }
void Preferences::setBytes(std::string_view key, const Bytes& v) { put(key, {"bytes", base64Encode(v)}); }
void Preferences::setStringList(std::string_view key, const std::vector<std::string>& v) {
    Json list = Json::array();
    for (const auto& item : v) list.push_back(TextFold::validUtf8(item));
    put(key, {"stringList", std::move(list)});
}
void Preferences::setJson(std::string_view key, const Json& object) {
    // Only objects are stored, matching valueMatches's "json" rule at load.
    if (!object.is_object()) {
        logger("Preferences")->warn("value for {} is not a JSON object; not stored", key);
        return;
    }
    Json copy = validUtf8Json(object);
    // Cleaned and zeroed before storing, so the entry compares and dumps the same way it will
    // reload.
    scrubNonFinite(copy);
    put(key, {"json", std::move(copy)});
}

Json Preferences::snapshotLocked() const {
    Json all = Json::object();
    // Reads values_ without locking; callers must hold mutex_.
    for (const auto& [k, e] : values_) all[k] = {{"type", e.type}, {"value", e.value}};
    return all;
}

void Preferences::put(std::string_view key, Entry entry) {
    // The key is cleaned before lookup, so keys that differ only in invalid bytes map to one
    // entry.
    const std::string name = TextFold::validUtf8(key);
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(name);
        // An equal value (same type and same JSON) changes nothing: no dirty flag, no write, no
        // notification.
        if (it != values_.end() && it->second == entry) return;
        values_.insert_or_assign(name, std::move(entry));
        dirty_ = true;
    }
    // Called after mutex_ is released, because FilePreferences::didChange may flush, which takes
    // mutex_ again.
    didChange();
    // Observers run after didChange, so without a scheduler the file is already written when they
    // hear of the key.
    changed_.emit(name);
}

void Preferences::remove(std::string_view key) {
    const std::string name = TextFold::validUtf8(key);
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(name);
        // Removing a key that is not there notifies nobody.
        if (it == values_.end()) return;
        values_.erase(it);
        dirty_ = true;
    }
    didChange();
    changed_.emit(name);
}

bool Preferences::flush() {
    // writeMutex_ orders flushes from the timer and other threads; mutex_ is held only for the
    // snapshot, so setters never wait on disk.
    std::lock_guard writing(writeMutex_);
    Json all;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_) return true;
        all = snapshotLocked();
        // Cleared before the write, so a change made during persist sets dirty again and is
        // written by a later flush.
        dirty_ = false;
    }
    bool ok = false;
    try {
        ok = persist(all);
    } catch (const std::exception& e) {
        logger("Preferences")->error("cannot write preferences: {}", e.what());
    }
    if (!ok) {
        std::lock_guard lock(mutex_);
        // Set again on failure, including a thrown exception, so the next flush retries the whole
        // store.
        dirty_ = true;
    }
    return ok;
}

bool Preferences::hasPendingChanges() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

Subscription Preferences::observe(std::function<void(const std::string&)> onChange) {
    return changed_.subscribe(std::move(onChange));
}

std::uint64_t Preferences::writeCount() const { return writes_.load(); }

void Preferences::loadInitial(Json all) {
    std::lock_guard lock(mutex_);
    // Present keys are overwritten; each malformed entry is logged and skipped, and the rest still
    // load.
    for (auto& [key, item] : all.items()) {
        if (!item.is_object() || !item.contains("type") || !item["type"].is_string() || !item.contains("value")) {
            logger("Preferences")->warn("skipping malformed value for {}", key);
            continue;
        }
        std::string type = item["type"].get<std::string>();
        if (!valueMatches(type, item["value"])) {
            logger("Preferences")->warn("skipping value of unknown or mismatched type for {}", key);
            continue;
        }
        values_.insert_or_assign(key, Entry{std::move(type), std::move(item["value"])});
    }
}

// --- FilePreferences ------------------------------------------------------

FilePreferences::FilePreferences(std::filesystem::path file) : file_(std::move(file)) { load(); }

// With a scheduler, changes are written at most once per writeInterval; without one, every change
// writes at once.
FilePreferences::FilePreferences(std::filesystem::path file, Scheduler& scheduler, Duration writeInterval)
    : file_(std::move(file)), scheduler_(&scheduler), writeInterval_(writeInterval) {
    load();
}

// The timer callback holds life_->mutex for its whole body, so once alive is false no callback is
// mid-flush on this object and none will start. The pending timer is then cancelled, and a final
// flush writes any pending changes.
FilePreferences::~FilePreferences() {
    {
        std::lock_guard lock(life_->mutex);
        life_->alive = false;
    }
    {
        std::lock_guard lock(timerMutex_);
        timer_.cancel();
    }
    flush();
}

void FilePreferences::load() {
    std::error_code ec;
    // A missing file leaves the store empty and sets nothing aside.
    if (!std::filesystem::exists(file_, ec)) return;
    auto text = readFileCapped(file_, kMaxFileBytes);
    std::optional<Json> parsed = text ? parseJson(*text) : std::nullopt;
    // The file must be an object holding an object "values"; "format" is not checked.
    if (parsed && parsed->is_object() && parsed->contains("values") && (*parsed)["values"].is_object()) {
        loadInitial(std::move((*parsed)["values"]));
        return;
    }
    auto aside = file_;
    // The damaged file is renamed with the current time in seconds, and the store starts empty. If
    // the rename fails, the file stays and the next successful write replaces it.
    aside += ".damaged-" + std::to_string(std::time(nullptr));
    std::filesystem::rename(file_, aside, ec);
    logger("Preferences")
        ->error("preferences file was damaged ({}); set aside{}",
                !text ? "unreadable or too large" : "not JSON, or nested too deep",
                ec ? " failed: " + ec.message() : "");
}

void FilePreferences::didChange() {
    if (!scheduler_) {
        // The write happens synchronously, on the thread that made the change.
        flush();
        return;
    }
    scheduleWrite();
}

void FilePreferences::scheduleWrite() {
    std::lock_guard lock(timerMutex_);
    // Only one timer is pending at a time; changes made before it fires are covered by its flush.
    if (writeScheduled_) return;
    writeScheduled_ = true;
    // life is a copy of the shared_ptr, so the callback can check alive after this object is gone;
    // `this` is used only after that check.
    timer_ = scheduler_->after(writeInterval_, [this, life = life_] {
        std::lock_guard living(life->mutex);
        if (!life->alive) return;
        {
            std::lock_guard lock(timerMutex_);
            writeScheduled_ = false;
        }
        // A failed write tries again one interval later.
        if (!flush()) scheduleWrite();
    });
}

bool FilePreferences::persist(const Json& all) {
    const auto log = logger("Preferences");
    std::error_code ec;
    // Missing parent folders are created on every write.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) {
        log->error("cannot write preferences: creating {}: {}", file_.parent_path().string(), ec.message());
        return false;
    }
    const Json doc = {{"format", 1}, {"values", all}};
    // Compact: indenting made a large store grow past what load() accepts.
    const std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    // A file load() would refuse resets every setting at the next start, so
    // it is never written; the old file stays.
    if (text.size() > kMaxFileBytes || jsonNestingDepth(text) > kMaxJsonDepth) {
        log->error("cannot write preferences: {} bytes{} is more than a start reads ({} bytes, {} levels); "
                   "the previous file is kept",
                   text.size(), jsonNestingDepth(text) > kMaxJsonDepth ? " nested too deep" : "", kMaxFileBytes,
                   kMaxJsonDepth);
        return false;
    }
    auto tmp = file_;
    // The temp file sits in the same folder so the rename replaces the target in one step; the pid
    // suffix keeps two processes' temp files apart.
    tmp += ".tmp-" + std::to_string(getpid());
    // O_NOFOLLOW refuses a symlink at the temp path, 0600 keeps the file to this user, and O_TRUNC
    // drops leftovers of an earlier failed attempt.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        log->error("cannot write preferences: opening {}: {}", tmp.string(), errnoText());
        return false;
    }
    std::string failure;
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked, so the loop resumes from done; EINTR retries the
        // same chunk.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = "writing: " + errnoText();
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // fsync before the rename, so the renamed file has its content on disk and not just its name.
    if (failure.empty() && ::fsync(fd) != 0) failure = "syncing: " + errnoText();
    // A close error is reported only when nothing failed earlier; the first failure is the one
    // logged.
    if (::close(fd) != 0 && failure.empty()) failure = "closing: " + errnoText();
    if (failure.empty()) {
        std::filesystem::rename(tmp, file_, ec);
        if (ec) failure = "replacing " + file_.string() + ": " + ec.message();
    }
    if (!failure.empty()) {
        log->error("cannot write preferences: {}", failure);
        // On failure the temp file is removed and the old preferences file is left untouched.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // Counts only successful writes; writeCount() reads it.
    ++writes_;
    return true;
}

} // namespace vantorel
