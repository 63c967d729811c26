/*
 * Tests LinuxBundleInfoReader, which reads desktop entries as bundle info, and DesktopEntryFile,
 * which parses their main group. Titles are read through EnergyImpactGroupingService::appName,
 * under a locale pinned by ScopedLocale, with fixtures in the bundles/applications folder. The
 * reader is shared across calls and counts the files it actually opens (filesRead). That count
 * shows when a cached result was reused, and that non-regular files and FIFOs are never opened.
 * Other tests cover changed, replaced and removed files, concurrent readers, and the tolerant line
 * parser.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/platform/linux/DesktopEntryFile.h"
#include "core/platform/linux/LinuxBundleInfoReader.h"
#include "core/support/LocaleContext.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// VANTOREL_FIXTURES is a compile-time definition that points at the test data folder.
const std::string apps = std::string(VANTOREL_FIXTURES) + "/bundles/applications/";

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/vantorel-bundles-XXXXXX";
        root_ = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(root_); }
    std::string path(const std::string& rel) const { return (root_ / rel).string(); }
    // Truncates and rewrites the whole file, then returns its full path so callers can pass it on.
    std::string write(const std::string& rel, const std::string& text) const {
        std::ofstream(root_ / rel, std::ios::binary | std::ios::trunc) << text;
        return path(rel);
    }

private:
    fs::path root_;
};

// Titles through the grouping service, as the user would see them.
std::string title(const std::shared_ptr<LinuxBundleInfoReader>& reader, const std::string& path) {
    // A new grouping service is built per call around the same reader, so any caching observed
    // here lives in the reader.
    return EnergyImpactGroupingService(reader).appName(path);
}

TEST(LinuxBundleInfoReader, NamesByLanguage) {
    struct Case {
        const char* locale;
        const char* file;
        std::string expected;
    };
    // Lookup goes from the full locale (de_AT) to its language (de), then to the plain Name. pt_PT
    // has no Name[pt], so it gets "Notes". When no usable name is found, the title is the file
    // name without .desktop, as with "missing" and "no-name".
    const Case cases[] = {
        {"de_DE", "org.example.Notes.desktop", "Notizen"},
        {"de_AT", "org.example.Notes.desktop", "Notizerl"},
        {"pt_BR", "org.example.Notes.desktop", "Notas"},
        {"pt_PT", "org.example.Notes.desktop", "Notes"}, // no Name[pt]: the plain name
        {"en_US", "org.example.Notes.desktop", "Notes"},
        {"de_DE", "exported.desktop", "Notizen"}, // exports are links to the real entry
        {"fr_FR", "plain.desktop", "Seulement"},
        {"de_DE", "plain.desktop", "Plain Only"},
        {"en_US", "empty-localized.desktop", "Shown"},
        {"de_DE", "empty-localized.desktop", "empty-localized"}, // empty display name: file name
        {"de_DE", "no-name.desktop", "no-name"},
        {"fr_FR", "no-name.desktop", "Sans nom"},
        {"de_DE", "tolerant.desktop", "Spaced Name\\ok\\q"}, // bad lines and invalid UTF-8 skipped
        {"en_US", "garbage.desktop", "garbage"},
        {"en_US", "format-like.desktop", "50%% <b>%@</b> %d {0}"}, // shown as given
        {"en_US", "missing.desktop", "missing"},
    };
    // One reader serves every case, so the locale must be applied at each call rather than at
    // first read.
    auto reader = std::make_shared<LinuxBundleInfoReader>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.file);
        ScopedLocale pin({c.locale, "UTC"});
        EXPECT_EQ(title(reader, apps + c.file), c.expected);
    }
}

TEST(LinuxBundleInfoReader, DictionariesOfAnEntry) {
    ScopedLocale pin({"de_DE", "UTC"});
    const LinuxBundleInfoReader reader;
    // The plain Name goes into info as CFBundleName, and the localized one goes into localizedInfo
    // as CFBundleDisplayName.
    const auto info = reader.read(apps + "org.example.Notes.desktop");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->localizedInfo, (PropertyDictionary{{"CFBundleDisplayName", "Notizen"}}));
    EXPECT_EQ(info->info, (PropertyDictionary{{"CFBundleName", "Notes"}}));
    EXPECT_FALSE(reader.read(apps + "missing.desktop"));
    // A real bundle directory is no desktop entry: it gives nothing, read or not.
    const std::string bundle = std::string(VANTOREL_FIXTURES) + "/bundles/Tool.app";
    // A directory, and a path named just ".desktop", both yield nothing. Of the four reads only
    // the Notes entry is opened, so filesRead ends at 1.
    ASSERT_TRUE(fs::is_directory(bundle));
    EXPECT_FALSE(reader.read(bundle));
    EXPECT_FALSE(reader.read(".desktop"));
    EXPECT_EQ(reader.filesRead(), 1u);
}

TEST(LinuxBundleInfoReader, NothingThatIsNotARegularFileIsReadAndNothingBlocks) {
    TempDir dir;
    const std::string fifo = dir.path("fifo.desktop");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir.path("link-to-fifo.desktop"));
    fs::create_directory(dir.path("dir.desktop"));
    fs::create_symlink("/dev/zero", dir.path("zero.desktop"));
    // The header plus maxFileBytes filler exceeds the limit, so this regular file is opened but
    // rejected.
    dir.write("oversized.desktop",
              "[Desktop Entry]\nName=Huge\n" + std::string(LinuxBundleInfoReader::maxFileBytes, '#') + "\n");
    const char* names[] = {"fifo", "link-to-fifo", "dir", "zero", "oversized"};

    auto reader = std::make_shared<LinuxBundleInfoReader>();
    // The reads run on another thread so that a reader blocked opening the FIFO cannot hang the
    // test itself.
    auto titles = std::async(std::launch::async, [&] {
        std::vector<std::string> out;
        for (const char* n : names) out.push_back(title(reader, dir.path(std::string(n) + ".desktop")));
        return out;
    });
    if (titles.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "reading a desktop entry blocked";
        // Opening the FIFO for read and write without blocking gives it a writer, which lets a
        // blocked open on the other thread return. The descriptor stays open until that thread has
        // finished.
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK); // releases a reader stuck in open
        titles.wait();
        ::close(fd);
    }
    const auto got = titles.get();
    // Every rejected path falls back to its file name as the title.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], names[i]) << names[i];
    EXPECT_EQ(reader->filesRead(), 1u); // only the oversized regular file was opened
}

TEST(LinuxBundleInfoReader, ReadsAFileAgainOnlyWhenItChanged) {
    ScopedLocale pin({"en_US", "UTC"});
    TempDir dir;
    const auto path = dir.write("app.desktop", "[Desktop Entry]\nName=One\n");
    auto reader = std::make_shared<LinuxBundleInfoReader>();
    EXPECT_EQ(title(reader, path), "One");
    EXPECT_EQ(title(reader, path), "One");
    EXPECT_EQ(reader->filesRead(), 1u);

    // Same size, and the old modification time moved forward by a second.
    const auto before = fs::last_write_time(path);
    // The new content has the same size. The modification time is pushed a second past the old one
    // so that the reader sees a change even on a coarse clock.
    dir.write("app.desktop", "[Desktop Entry]\nName=Two\n");
    fs::last_write_time(path, before + std::chrono::seconds(1));
    EXPECT_EQ(title(reader, path), "Two");
    EXPECT_EQ(reader->filesRead(), 2u);
    EXPECT_EQ(title(reader, path), "Two");
    EXPECT_EQ(reader->filesRead(), 2u);

    // Replaced by another file under the same name.
    dir.write("next.desktop", "[Desktop Entry]\nName=Three\n");
    // Renaming over the path puts a different file there, and the reader has to notice that.
    fs::rename(dir.path("next.desktop"), path);
    EXPECT_EQ(title(reader, path), "Three");

    // Gone, then back.
    fs::remove(path);
    // While the file is missing the title falls back to "app". When the file returns it is read
    // again.
    EXPECT_EQ(title(reader, path), "app");
    dir.write("app.desktop", "[Desktop Entry]\nName=Four\n");
    EXPECT_EQ(title(reader, path), "Four");

    // The language is applied at each call, not frozen in the cache.
    dir.write("app.desktop", "[Desktop Entry]\nName=Four\nName[de]=Vier\n");
    // The cached entry holds both names; only the locale in force at the call decides between
    // them.
    EXPECT_EQ(title(reader, path), "Four");
    ScopedLocale german({"de_DE", "UTC"});
    EXPECT_EQ(title(reader, path), "Vier");
}

TEST(LinuxBundleInfoReader, ManyThreadsShareOneReader) {
    ScopedLocale pin({"de_DE", "UTC"});
    TempDir dir;
    const auto changing = dir.write("changing.desktop", "[Desktop Entry]\nName=A\n");
    auto reader = std::make_shared<LinuxBundleInfoReader>();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The writer alternates A and B. It stops early once the readers are done and set stop.
        for (int i = 0; i < 200 && !stop; ++i) dir.write("changing.desktop", i % 2 ? "[Desktop Entry]\nName=A\n" : "[Desktop Entry]\nName=B\n");
    });
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (title(reader, apps + "org.example.Notes.desktop") != "Notizen") ++wrong;
                const auto c = title(reader, changing);
                // Each rewrite truncates the file before writing it, so a read in between can find
                // no Name and fall back to the file name "changing".
                if (c != "A" && c != "B" && c != "changing") ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    stop = true;
    writer.join();
    EXPECT_EQ(wrong, 0);
}

TEST(DesktopEntryFile, MainGroupIsReadTolerantly) {
    struct Case {
        const char* what;
        std::string text;
        DesktopEntryFile::Entries expected;
    };
    // The trailing s makes a std::string literal, so the embedded NUL stays in the text instead of
    // ending it. Other cases show that unknown escapes such as \e and a trailing backslash stay as
    // written. Only the first [Desktop Entry] group is read, and a line with a malformed key or
    // invalid UTF-8 in its value is dropped alone.
    const Case cases[] = {
        {"empty", "", {}},
        {"no main group", "[Other]\nName=x\n", {}},
        {"keys before any group", "Name=x\n[Desktop Entry]\nName=y\n", {{"Name", "y"}}},
        {"first main group only", "[Desktop Entry]\nName=a\n[X]\nName=b\n[Desktop Entry]\nName=c\n", {{"Name", "a"}}},
        {"escapes", "[Desktop Entry]\nName=a\\sb\\tc\\\\d\\e\\\n", {{"Name", "a b\tc\\d\\e\\"}}},
        {"spaces around =", "[Desktop Entry]\nName \t=  x y \n", {{"Name", "x y"}}},
        {"CRLF and BOM", "\xEF\xBB\xBF[Desktop Entry]\r\nName=x\r\n", {{"Name", "x"}}},
        {"bad keys skipped", "[Desktop Entry]\nNa_me=x\n=y\nName[=z\nName[de=z\nName[de]=ok\n", {{"Name[de]", "ok"}}},
        {"invalid UTF-8 dropped", "[Desktop Entry]\nName=\xC3\x28\nName[a]=\xED\xA0\x80\nName[b]=\xC0\xAF\nName[c]=\xC3\xA9\n",
         {{"Name[c]", "\xC3\xA9"}}},
        {"NUL inside a value dropped", "[Desktop Entry]\nName=a\0b\nIcon=i\n"s, {{"Icon", "i"}}},
        {"truncated sequence at the end", "[Desktop Entry]\nName=\xE2\x82", {}},
        {"comments", "[Desktop Entry]\n# Name=x\nName=y\n", {{"Name", "y"}}},
        {"no final newline", "[Desktop Entry]\nName=y", {{"Name", "y"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DesktopEntryFile::mainGroup(c.text), c.expected);
    }
}

} // namespace
} // namespace vantorel
