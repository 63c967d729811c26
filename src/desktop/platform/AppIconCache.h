#pragma once

#include <QCache>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class Executor;
class SerialQueue;

// The icons of applications, by the path of their desktop entry. Asked on
// the main thread, it answers from memory only: a path it has not seen is
// looked up in the background (the entry's "Icon=", then the icon theme or
// the image file it names) and `iconAdded` tells when the answer is there.
// At most `capacity` answers are kept; the least recently used goes first.
// A path where no file exists is remembered nowhere, so an application
// installed later still gets its icon.
class AppIconCache final : public QObject {
    Q_OBJECT
public:
    using ThemeLookup = std::function<QIcon(const QString& name)>;

    static constexpr int capacity = 128;
    static constexpr std::size_t maxEntryBytes = 512 * 1024;
    static constexpr std::size_t maxImageBytes = 4 * 1024 * 1024;
    // Larger images are scaled down once, on loading.
    static constexpr int maxImageSide = 256;

    // `background` runs the file reads; `main` brings answers back to the
    // thread that asks.
    AppIconCache(Executor& background, Executor& main, ThemeLookup theme = {}, QObject* parent = nullptr);
    ~AppIconCache() override;

    // The icon for the path, or nothing: no path, not looked up yet, no file
    // there, or no icon in it.
    std::optional<QIcon> icon(const std::optional<std::string>& path);
    // The desktop theme's icon for an application without one of its own,
    // or nothing when the theme has none.
    std::optional<QIcon> genericIcon();
    static constexpr const char* genericIconName = "application-x-executable";
    bool contains(const QString& path) const { return cache_.contains(path); }
    int size() const { return static_cast<int>(cache_.size()); }

    // The cache the components use: the one installed, else one made on first
    // use that reads on its own worker and lives as long as the application.
    static AppIconCache& shared();
    // Puts a cache in its place (nullptr goes back to the default); the
    // caller keeps it alive while it is installed.
    static void setShared(AppIconCache* cache);

Q_SIGNALS:
    void iconAdded(const QString& path);

private:
    struct Loaded;
    void finish(const QString& path, const Loaded& loaded);

    Executor& background_;
    Executor& main_;
    ThemeLookup theme_;
    // An entry without an icon is kept as a null QIcon, so the file is not
    // read again.
    QCache<QString, QIcon> cache_;
    QSet<QString> pending_;
    // Answers that arrive after the cache is gone find this expired.
    std::shared_ptr<AppIconCache*> alive_;
};

} // namespace vantorel
