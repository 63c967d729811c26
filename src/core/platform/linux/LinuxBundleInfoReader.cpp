/*
 * Reads an application's names from its XDG desktop entry and answers them as bundle info keys.
 * read checks the ".desktop" suffix and stats the path. It reuses the cached Name keys while the
 * device, inode, size and both timestamps are unchanged. Otherwise it reads the file outside the
 * lock and stores the result, even a failed one. localeCandidates then picks the first
 * Name[<candidate>] that is present as the localized display name. cache_ is shared by concurrent
 * callers under mutex_, and filesRead_ counts the real reads.
 */
#include "core/platform/linux/LinuxBundleInfoReader.h"

#include <sys/stat.h>

#include <string_view>

#include "core/platform/linux/DesktopEntryFile.h"
#include "core/support/FileRead.h"
#include "core/support/LocaleContext.h"
#include "core/text/TextCatalog.h"

namespace vantorel {
namespace {

constexpr std::string_view desktopSuffix = ".desktop";

// A country part is two uppercase letters ("AT") or three digits; anything else, such as
// "AT.UTF-8", is not a country.
bool isCountry(std::string_view part) {
    if (part.size() == 2) return part[0] >= 'A' && part[0] <= 'Z' && part[1] >= 'A' && part[1] <= 'Z';
    if (part.size() == 3) return part.find_first_not_of("0123456789") == std::string_view::npos;
    return false;
}

} // namespace

bool LinuxBundleInfoReader::Stamp::operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
}

std::vector<std::string> LinuxBundleInfoReader::localeCandidates() {
    // The language the texts are shown in; its country from the locale when
    // the locale is of that language ("de_AT" -> Name[de_AT], then Name[de]).
    const std::string language = TextCatalog::language();
    std::vector<std::string> out;
    const std::string locale = LocaleContext::current().locale;
    // The country is added only when the locale's language is the text language; e.g. texts in
    // "de" with locale "de_AT" give "de_AT", "de", while "fr_FR" or "de_AT.UTF-8" give only "de".
    if (TextCatalog::languageOfLocale(locale) == language) {
        const std::string_view l(locale);
        const std::size_t last = l.find_last_of("_-");
        if (last != std::string_view::npos && isCountry(l.substr(last + 1)))
            out.push_back(language + "_" + std::string(l.substr(last + 1)));
    }
    out.push_back(language);
    return out;
}

std::optional<BundleInfo> LinuxBundleInfoReader::read(const std::string& bundlePath) const {
    const std::size_t slash = bundlePath.rfind('/');
    const std::string_view file =
        slash == std::string::npos ? std::string_view(bundlePath) : std::string_view(bundlePath).substr(slash + 1);
    // A name that is only ".desktop", with nothing before the suffix, is refused too.
    if (file.size() <= desktopSuffix.size() || !file.ends_with(desktopSuffix)) return std::nullopt;

    // stat never opens: a FIFO, device or directory is turned away before
    // anything could block on it.
    struct stat st{};
    if (::stat(bundlePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::lock_guard lock(mutex_);
        // A path that no longer names a regular file loses its cached entry.
        cache_.erase(bundlePath);
        return std::nullopt;
    }
    const Stamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};

    std::optional<std::map<std::string, std::string, std::less<>>> names;
    bool cached = false;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = cache_.find(bundlePath); it != cache_.end() && it->second.stamp == stamp) {
            names = it->second.names;
            cached = true;
        }
    }
    if (!cached) {
        // Read outside the lock; a file changed between stat and read is
        // read again next time, since its stamp will differ.
        ++filesRead_;
        if (const auto text = readFileCapped(bundlePath, maxFileBytes)) {
            names.emplace();
            for (auto& [key, value] : DesktopEntryFile::mainGroup(*text))
                if (key == "Name" || (key.starts_with("Name[") && key.ends_with("]")))
                    names->emplace(key, std::move(value));
        }
        std::lock_guard lock(mutex_);
        // At the cap the whole cache is emptied rather than one entry evicted; replacing a path
        // that is already cached never does this.
        if (cache_.size() >= maxCachedFiles && !cache_.contains(bundlePath)) cache_.clear();
        // An unreadable file is cached with no names, so it is not tried again until its stamp
        // changes.
        cache_.insert_or_assign(bundlePath, Entry{stamp, names});
    }
    if (!names) return std::nullopt;

    BundleInfo info;
    for (const auto& candidate : localeCandidates()) {
        if (const auto it = names->find("Name[" + candidate + "]"); it != names->end()) {
            info.localizedInfo.emplace("CFBundleDisplayName", it->second);
            break;
        }
    }
    // Name is looked up apart from the localized name, so the info may hold either key, both, or
    // neither.
    if (const auto it = names->find("Name"); it != names->end()) info.info.emplace("CFBundleName", it->second);
    return info;
}

} // namespace vantorel
