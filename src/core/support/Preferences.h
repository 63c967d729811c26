#pragma once

#include <atomic>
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
#include "core/support/Scheduler.h"

namespace vantorel {

// The user-defaults store: typed values by key. A value of another type reads
// as absent (an integer may be read as a double). Thread-safe. Writes that
// change nothing touch nothing. Every reader sees a change at once; when it
// reaches the backing file is up to the store (see flush()). Strings that are
// not valid UTF-8 are stored with the bad sequences replaced.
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

    // Writes what changed since the last write, now, on the caller's thread.
    // Safe from any thread. False when the write failed; the changes stay
    // pending and the next write tries again.
    bool flush();

protected:
    Preferences() = default;
    // Persists the whole map, in its file form; called by flush() outside the
    // value lock, never twice at once. False when nothing was written.
    virtual bool persist(const Json& all) = 0;
    // Called after a value changed, outside every lock.
    virtual void didChange() = 0;
    bool hasPendingChanges() const;
    void loadInitial(Json all);
    std::atomic<std::uint64_t> writes_ = 0;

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
    std::mutex writeMutex_; // one flush at a time, in snapshot order
    std::map<std::string, Entry, std::less<>> values_;
    bool dirty_ = false;
    Signal<std::string> changed_;
};

class MemoryPreferences final : public Preferences {
public:
    MemoryPreferences() = default;

protected:
    bool persist(const Json&) override { return true; }
    void didChange() override {}
};

// A compact JSON file written to a temporary file, flushed, then renamed over
// the old one. A damaged file (not JSON, nested too deep, above 16 MiB) is set
// aside (".damaged-<unix seconds>") and an empty store starts; a store that
// would make such a file is not written, and the old file stays.
//
// Given a scheduler, changes are gathered and the file is written at most once
// per `writeInterval` (a crash loses at most that much); the owner calls
// flush() before sleep and at quit. Without one, every change is written at
// once. Destruction writes what is pending.
class FilePreferences final : public Preferences {
public:
    static constexpr Duration kWriteInterval = std::chrono::minutes(10);

    explicit FilePreferences(std::filesystem::path file);
    FilePreferences(std::filesystem::path file, Scheduler& scheduler, Duration writeInterval = kWriteInterval);
    ~FilePreferences() override;
    const std::filesystem::path& file() const { return file_; }

protected:
    bool persist(const Json& all) override;
    void didChange() override;

private:
    void load();
    void scheduleWrite();

    // Lets a timer that is already running finish before destruction goes on.
    struct Life {
        std::mutex mutex;
        bool alive = true;
    };

    std::filesystem::path file_;
    Scheduler* scheduler_ = nullptr;
    Duration writeInterval_{};
    std::mutex timerMutex_;
    TimerHandle timer_;
    bool writeScheduled_ = false;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

} // namespace vantorel
