#include "core/support/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <system_error>

#include "core/support/FileRead.h"
#include "core/support/Log.h"

namespace vantorel {
namespace {
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

bool valueMatches(const std::string& type, const Json& v) {
    if (type == "bool") return v.is_boolean();
    if (type == "int") return v.is_number_integer();
    if (type == "double") return v.is_number();
    if (type == "string" || type == "bytes") return v.is_string();
    if (type == "instant") return v.is_number_integer();
    if (type == "stringList") return jsonAs<std::vector<std::string>>(v).has_value();
    if (type == "json") return v.is_object();
    return false;
}
} // namespace

std::optional<Preferences::Entry> Preferences::find(std::string_view key, std::string_view type) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (it->second.type == type) return it->second;
    if (type == "double" && it->second.type == "int") return it->second;
    return std::nullopt;
}

std::optional<bool> Preferences::getBool(std::string_view key) const {
    auto e = find(key, "bool");
    return e ? std::optional<bool>(e->value.get<bool>()) : std::nullopt;
}
std::optional<std::int64_t> Preferences::getInt(std::string_view key) const {
    auto e = find(key, "int");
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
    return e ? jsonAs<Instant>(e->value) : std::nullopt;
}
std::optional<Bytes> Preferences::getBytes(std::string_view key) const {
    auto e = find(key, "bytes");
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
void Preferences::setDouble(std::string_view key, double v) {
    if (!std::isfinite(v)) {
        logger("Preferences")->warn("non-finite value for {} not stored", key);
        return;
    }
    put(key, {"double", v});
}
void Preferences::setString(std::string_view key, std::string_view v) { put(key, {"string", std::string(v)}); }
void Preferences::setInstant(std::string_view key, Instant v) { put(key, {"instant", v.millis()}); }
void Preferences::setBytes(std::string_view key, const Bytes& v) { put(key, {"bytes", base64Encode(v)}); }
void Preferences::setStringList(std::string_view key, const std::vector<std::string>& v) {
    put(key, {"stringList", Json(v)});
}
void Preferences::setJson(std::string_view key, const Json& object) {
    if (!object.is_object()) {
        logger("Preferences")->warn("value for {} is not a JSON object; not stored", key);
        return;
    }
    Json copy = object;
    scrubNonFinite(copy);
    put(key, {"json", std::move(copy)});
}

Json Preferences::snapshotLocked() const {
    Json all = Json::object();
    for (const auto& [k, e] : values_) all[k] = {{"type", e.type}, {"value", e.value}};
    return all;
}

void Preferences::put(std::string_view key, Entry entry) {
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it != values_.end() && it->second == entry) return;
        values_.insert_or_assign(std::string(key), std::move(entry));
        persist(snapshotLocked());
    }
    changed_.emit(std::string(key));
}

void Preferences::remove(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end()) return;
        values_.erase(it);
        persist(snapshotLocked());
    }
    changed_.emit(std::string(key));
}

Subscription Preferences::observe(std::function<void(const std::string&)> onChange) {
    return changed_.subscribe(std::move(onChange));
}

std::uint64_t Preferences::writeCount() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void Preferences::loadInitial(Json all) {
    std::lock_guard lock(mutex_);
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
        values_.insert_or_assign(key, Entry{std::move(type), item["value"]});
    }
}

// --- FilePreferences ------------------------------------------------------

FilePreferences::FilePreferences(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    auto text = readFileCapped(file_, kMaxFileBytes);
    std::optional<Json> parsed = text ? parseJson(*text) : std::nullopt;
    if (parsed && parsed->is_object() && parsed->contains("values") && (*parsed)["values"].is_object()) {
        loadInitial(std::move((*parsed)["values"]));
        return;
    }
    auto aside = file_;
    aside += ".damaged-" + std::to_string(std::time(nullptr));
    std::filesystem::rename(file_, aside, ec);
    logger("Preferences")->error("preferences file was damaged; set aside{}", ec ? " failed: " + ec.message() : "");
}

void FilePreferences::persist(const Json& all) {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    const Json doc = {{"format", 1}, {"values", all}};
    const std::string text = doc.dump(2);
    auto tmp = file_;
    tmp += ".tmp-" + std::to_string(getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        logger("Preferences")->error("cannot write preferences: {}", std::strerror(errno));
        return;
    }
    bool ok = true;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (ok) {
        std::filesystem::rename(tmp, file_, ec);
        ok = !ec;
    }
    if (!ok) {
        logger("Preferences")->error("cannot write preferences file");
        std::filesystem::remove(tmp, ec);
        return;
    }
    ++writes_;
}

} // namespace vantorel
