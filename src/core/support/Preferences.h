#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/Base64.h"
#include "core/support/Instant.h"
#include "core/support/Json.h"
#include "core/support/Observable.h"

namespace vantorel {

// The user-defaults store: typed values by key. A value of another type reads
// as absent (an integer may be read as a double). Thread-safe. Writes that
// change nothing touch nothing.
class Preferences {
public:
    virtual ~Preferences() = default;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    std::optional<bool> getBool(std::string_view key) const;
    std::optional<std::int64_t> getInt(std::string_view key) const;
    std::optional<double> getDouble(std::string_view key) const;
    std::optional<std::string> getString(std::string_view key) const;
    std::optional<Instant> getInstant(std::string_view key) const;
    std::optional<Bytes> getBytes(std::string_view key) const;
    std::optional<std::vector<std::string>> getStringList(std::string_view key) const;
    std::optional<Json> getJson(std::string_view key) const; // a JSON object
    bool contains(std::string_view key) const;

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, std::int64_t value);
    void setDouble(std::string_view key, double value); // a non-finite value is not stored
    void setString(std::string_view key, std::string_view value);
    void setInstant(std::string_view key, Instant value);
    void setBytes(std::string_view key, const Bytes& value);
    void setStringList(std::string_view key, const std::vector<std::string>& value);
    void setJson(std::string_view key, const Json& object); // anything but an object is not stored
    void remove(std::string_view key);

    // Called with the key after a value changed, on the writer's thread.
    [[nodiscard]] Subscription observe(std::function<void(const std::string&)> onChange);

    // How many times the backing file was written (0 for memory stores).
    std::uint64_t writeCount() const;

protected:
    Preferences() = default;
    // Persists the whole map; called under the lock after every change.
    virtual void persist(const Json& all) = 0;
    void loadInitial(Json all);
    std::uint64_t writes_ = 0;

private:
    struct Entry {
        std::string type;
        Json value;
        bool operator==(const Entry&) const = default;
    };
    std::optional<Entry> find(std::string_view key, std::string_view type) const;
    void put(std::string_view key, Entry entry);
    // The whole store in its file form; the caller holds the lock.
    Json snapshotLocked() const;

    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> values_;
    Signal<std::string> changed_;
};

class MemoryPreferences final : public Preferences {
public:
    MemoryPreferences() = default;

protected:
    void persist(const Json&) override {}
};

// A JSON file written to a temporary file, flushed, then renamed over the old
// one. A damaged file is set aside (".damaged-<unix seconds>") and an empty
// store starts.
class FilePreferences final : public Preferences {
public:
    explicit FilePreferences(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

protected:
    void persist(const Json& all) override;

private:
    std::filesystem::path file_;
};

} // namespace vantorel
