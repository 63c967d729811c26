/*
 * Resolves application icons off the main thread. icon() answers from the QCache or posts a read
 * to the background executor. That read checks the path, parses a desktop entry's Icon value and
 * decodes an image file it names. The result goes back as a Loaded through the main executor for
 * finish() to turn into a QIcon, cache and announce. pending_ keeps one read per path in flight,
 * and alive_ lets answers that outlive the cache drop themselves. shared() builds a default cache
 * on its own serial queue, tied to the application object, unless setShared installed another.
 */
#include "desktop/platform/AppIconCache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>

#include <sys/stat.h>

#include "core/platform/linux/DesktopEntryIcon.h"
#include "core/support/Executor.h"
#include "core/support/FileRead.h"
#include "core/support/SerialQueue.h"
#include "core/support/SerialQueueExecutor.h"
#include "desktop/platform/QtMainExecutor.h"

namespace vantorel {

// What the background read found.
struct AppIconCache::Loaded {
    // When false, finish() caches nothing, so the path is looked up again on the next ask.
    bool fileExists = false;
    std::optional<DesktopEntryIcon> icon;
    QImage image; // read off the main thread for an icon given by path
};

namespace {

bool isRegularFile(const std::string& path) {
    // stat never opens: a FIFO or device is turned away before anything
    // could block on it.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives a null QImage for a non-regular file or when readFileCapped returns nothing. An image
// whose header reports 1024×512 is decoded straight to 256×128, keeping its aspect ratio.
QImage readImage(const std::string& path) {
    if (!isRegularFile(path)) return {};
    const auto bytes = readFileCapped(path, AppIconCache::maxImageBytes);
    if (!bytes) return {};
    QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // An invalid size, for example when the reader cannot tell the format from the header, skips
    // scaling and leaves read() to succeed or fail.
    if (size.isValid() && (size.width() > AppIconCache::maxImageSide || size.height() > AppIconCache::maxImageSide))
        reader.setScaledSize(size.scaled(AppIconCache::maxImageSide, AppIconCache::maxImageSide, Qt::KeepAspectRatio));
    return reader.read();
}

struct SharedDefault {
    // Declared first because background refers to *queue; the destructor still resets it
    // explicitly, before the other members go.
    std::unique_ptr<SerialQueue> queue = std::make_unique<SerialQueue>("vantorel.icons");
    SerialQueueExecutor background{*queue};
    QtMainExecutor main{QCoreApplication::instance()};
    AppIconCache cache{background, main};
    // The worker finishes its reads while the executor it answers through
    // still exists; the answers themselves are dropped with the cache.
    ~SharedDefault() { queue.reset(); }
};

// Set by setShared; while null, shared() falls back to the default instance.
AppIconCache* installed = nullptr;

} // namespace

AppIconCache::AppIconCache(Executor& background, Executor& main, ThemeLookup theme, QObject* parent)
    : QObject(parent),
      background_(background),
      main_(main),
      theme_(theme ? std::move(theme) : ThemeLookup([](const QString& name) { return QIcon::fromTheme(name); })),
      cache_(capacity),
      alive_(std::make_shared<AppIconCache*>(this)) {}

AppIconCache::~AppIconCache() = default;

std::optional<QIcon> AppIconCache::icon(const std::optional<std::string>& path) {
    if (!path || path->empty()) return std::nullopt;
    const QString key = QString::fromStdString(*path);
    if (const QIcon* hit = cache_.object(key)) {
        // A cached null icon means the file was read and had no icon; it is answered as nothing
        // without a second read.
        if (hit->isNull()) return std::nullopt;
        return *hit;
    }
    if (pending_.contains(key)) return std::nullopt;
    pending_.insert(key);
    std::weak_ptr<AppIconCache*> alive = alive_;
    // The posted task captures no this, only the weak handle, the executor pointer and copies of
    // the key and path.
    Executor* main = &main_;
    background_.post([alive, main, key, file = *path] {
        Loaded loaded;
        loaded.fileExists = isRegularFile(file);
        // Only .desktop files are parsed; any other existing file ends up cached as a null icon.
        if (loaded.fileExists && file.ends_with(".desktop")) {
            if (const auto text = readFileCapped(file, maxEntryBytes)) loaded.icon = DesktopEntryIcon::ofEntry(*text);
            if (loaded.icon && loaded.icon->kind == DesktopEntryIcon::Kind::file)
                loaded.image = readImage(loaded.icon->value);
        }
        main->post([alive, key, loaded = std::move(loaded)] {
            if (const auto self = alive.lock()) (*self)->finish(key, loaded);
        });
    });
    return std::nullopt;
}

std::optional<QIcon> AppIconCache::genericIcon() {
    QIcon icon = theme_(QString::fromLatin1(genericIconName));
    if (icon.isNull()) return std::nullopt;
    return icon;
}

// Runs on the main thread, where the theme lookup and the pixmap conversion happen. A theme-name
// icon never uses the image, and iconAdded fires only for a non-null result.
void AppIconCache::finish(const QString& path, const Loaded& loaded) {
    pending_.remove(path);
    if (!loaded.fileExists) return;
    QIcon icon;
    if (loaded.icon && loaded.icon->kind == DesktopEntryIcon::Kind::themeName)
        icon = theme_(QString::fromStdString(loaded.icon->value));
    else if (!loaded.image.isNull())
        icon = QIcon(QPixmap::fromImage(loaded.image));
    // QCache owns the new QIcon and, past capacity entries at the default cost of 1, deletes the
    // least recently used.
    cache_.insert(path, new QIcon(icon));
    if (!icon.isNull()) Q_EMIT iconAdded(path);
}

AppIconCache& AppIconCache::shared() {
    if (installed) return *installed;
    // Made on first use and ended with the application, before its worker.
    static QPointer<QObject> owner;
    static SharedDefault* made = nullptr;
    // The QPointer clears when the holder is destroyed, so a call after that builds a fresh
    // default.
    if (!owner) {
        auto* holder = new QObject(QCoreApplication::instance());
        made = new SharedDefault;
        QObject::connect(holder, &QObject::destroyed, [ptr = made] { delete ptr; });
        owner = holder;
    }
    return made->cache;
}

// No ownership is taken; passing nullptr returns shared() to the default.
void AppIconCache::setShared(AppIconCache* cache) { installed = cache; }

} // namespace vantorel
