/*
 * Installs fatal-signal handlers that write a small JSON report file into a private folder. On
 * each enabled start, stored reports are sent on a serial queue, and the ones the service accepts
 * are deleted. configure must run before the first enabled start, because once the handlers are
 * in, their options are frozen. The handler uses only fixed global buffers filled beforehand, with
 * no allocation or locks, and then raises the signal again so the process ends as it would have.
 * programBuildID supplies the GNU build ID that goes into each report.
 */
#include "core/analytics/CrashReporter.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include "core/support/AlternateSignalStack.h"
#include "core/support/FileRead.h"
#include "core/support/Json.h"
#include "core/support/Log.h"
#include "core/support/PrivateFiles.h"
#include "core/support/SerialQueue.h"

namespace vantorel {
namespace {

constexpr std::array fatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
// The cap handed to readFileCapped when a stored report is read back.
constexpr std::size_t maxReportBytes = 64 * 1024;

// Shared by configure and start; the mutex orders those calls across threads.
struct State {
    std::mutex mutex;
    CrashReporter::Options options;
    bool configured = false;
    bool handlersInstalled = false;
};

State& state() {
    static State s;
    return s;
}

// Atomic, so beforeSend can read it on the sending queue while setTestRun writes it from another
// thread.
std::atomic<bool> testRun{false};

// Filled before the handlers go in; read only by the handler.
char reportDirectory[1024];
// Static storage starts zeroed, so strncpy with one byte fewer than the size still leaves a
// terminator.
char environmentName[64];
char versionName[64];
char buildName[64];
// 128 hex digits fit a 64-byte build ID, plus the terminator.
char buildIDText[129];

// Only characters that need no escaping inside a JSON string.
void copyPlain(char* out, std::size_t cap, const std::string& text) {
    // Characters outside the set are dropped rather than escaped, so the handler can paste the
    // result between quotes as it is; the output is always terminated within cap.
    std::size_t at = 0;
    for (char c : text) {
        if (at + 1 >= cap) break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_' || c == '+' || c == '~';
        if (plain) out[at++] = c;
    }
    out[at] = '\0';
}

SerialQueue& sendingQueue() {
    static SerialQueue queue("vantorel.crash-reports");
    return queue;
}

// Async-signal-safe helpers: no allocation, no locks, no stdio.
std::size_t append(char* out, std::size_t at, std::size_t cap, const char* text) {
    while (*text && at + 1 < cap) out[at++] = *text++;
    out[at] = '\0';
    return at;
}

// Digits are produced least significant first into a local buffer and then copied out in reverse.
// Negating through unsigned also handles the lowest long long.
std::size_t appendNumber(char* out, std::size_t at, std::size_t cap, long long value) {
    char digits[24];
    std::size_t n = 0;
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < sizeof digits);
    if (negative) at = append(out, at, cap, "-");
    while (n && at + 1 < cap) out[at++] = digits[--n];
    out[at] = '\0';
    return at;
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
    // errno is saved and restored so the interrupted code sees it unchanged.
    const int savedErrno = errno;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char path[1200];
    // The path has the form <dir>/crash-<seconds>-<pid>.report.
    std::size_t p = append(path, 0, sizeof path, reportDirectory);
    p = append(path, p, sizeof path, "/crash-");
    p = appendNumber(path, p, sizeof path, now.tv_sec);
    p = append(path, p, sizeof path, "-");
    p = appendNumber(path, p, sizeof path, ::getpid());
    append(path, p, sizeof path, ".report");

    char text[1024];
    std::size_t t = append(text, 0, sizeof text, "{\"signal\":");
    t = appendNumber(text, t, sizeof text, signal);
    t = append(text, t, sizeof text, ",\"code\":");
    // If info is null, the code is written as 0.
    t = appendNumber(text, t, sizeof text, info ? info->si_code : 0);
    t = append(text, t, sizeof text, ",\"pid\":");
    t = appendNumber(text, t, sizeof text, ::getpid());
    t = append(text, t, sizeof text, ",\"time\":");
    t = appendNumber(text, t, sizeof text, now.tv_sec);
    t = append(text, t, sizeof text, ",\"environment\":\"");
    t = append(text, t, sizeof text, environmentName);
    t = append(text, t, sizeof text, "\",\"version\":\"");
    t = append(text, t, sizeof text, versionName);
    t = append(text, t, sizeof text, "\",\"build\":\"");
    t = append(text, t, sizeof text, buildName);
    t = append(text, t, sizeof text, "\",\"buildID\":\"");
    t = append(text, t, sizeof text, buildIDText);
    t = append(text, t, sizeof text, "\"}\n");

    // O_EXCL never overwrites an existing report, and mode 0600 leaves it readable by the owner
    // only.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::size_t written = 0;
        // Short writes are resumed; an error or a zero-byte write abandons the rest.
        while (written < t) {
            const auto n = ::write(fd, text + written, t - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    errno = savedErrno;
    // The handler was reset on entry: raising again ends the process as the
    // signal would have.
    ::raise(signal);
}

void installHandlers() {
    // A handler that must run on an overflowed stack needs a stack of its
    // own: this thread's here; the program's other threads get theirs when
    // they start (ProgramThread).
    static const AlternateSignalStack thisThread;
    for (int signal : fatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        // SA_RESETHAND restores the default action on entry, which the final raise relies on, and
        // SA_ONSTACK runs the handler on the alternate stack.
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void sendStored(const CrashReporter::Options& options) {
    std::error_code ec;
    std::vector<std::filesystem::path> reports;
    // Errors from the iterator go into ec instead of throwing, so a missing folder yields no
    // reports.
    for (const auto& entry : std::filesystem::directory_iterator(options.reportDirectory, ec))
        if (entry.path().extension() == ".report" && entry.is_regular_file(ec)) reports.push_back(entry.path());
    for (const auto& report : reports) {
        // In a test run, reports are deleted without being sent.
        if (!CrashReporter::beforeSend()) {
            std::filesystem::remove(report, ec);
            continue;
        }
        const auto text = readFileCapped(report, maxReportBytes);
        // An unreadable report is skipped and left in place.
        if (!text) continue;
        // Without a transport the status is empty, so the report stays.
        const auto status = options.transport ? options.transport->post(options.endpoint, "application/json", *text,
                                                                         options.requestTimeoutSeconds)
                                              : std::nullopt;
        // Kept for the next start when the service did not take it.
        if (status && *status >= 200 && *status < 300) std::filesystem::remove(report, ec);
        else if (options.debug) logger("CrashReporter")->debug("a crash report stays for the next start");
    }
}

} // namespace

void CrashReporter::configure(Options options) {
    auto& s = state();
    std::lock_guard guard(s.mutex);
    // After installation the call is ignored entirely, options included.
    if (s.handlersInstalled) return; // the handler's paths are fixed once it is in
    s.options = std::move(options);
    // Both an endpoint and a folder are needed; otherwise start does nothing.
    s.configured = !s.options.endpoint.empty() && !s.options.reportDirectory.empty();
}

void CrashReporter::start(bool isEnabled) {
    // Turning off has no effect here: installed handlers stay until the process ends.
    if (!isEnabled) return;
    auto& s = state();
    std::lock_guard guard(s.mutex);
    if (!s.configured) return;
    if (!s.handlersInstalled) {
        // Inside the store's folder, which must stay closed to others.
        PrivateFiles::folder(s.options.reportDirectory);
        const auto dir = s.options.reportDirectory.string();
        // A folder path that does not fit the buffer leaves the handlers uninstalled. Stored
        // reports are then not sent either, because the return skips the queue.
        if (dir.size() >= sizeof reportDirectory) return;
        std::memcpy(reportDirectory, dir.c_str(), dir.size() + 1);
        std::strncpy(environmentName, s.options.environment.c_str(), sizeof environmentName - 1);
        copyPlain(versionName, sizeof versionName, s.options.version);
        copyPlain(buildName, sizeof buildName, s.options.build);
        copyPlain(buildIDText, sizeof buildIDText, programBuildID());
        installHandlers();
        s.handlersInstalled = true;
    }
    // The options are copied into the task, so sending needs no lock; every enabled start
    // schedules another sweep.
    sendingQueue().async([options = s.options] { sendStored(options); });
}

void CrashReporter::setTestRun(bool isTestRun) { testRun.store(isTestRun); }

bool CrashReporter::beforeSend() { return !testRun.load(); }

void CrashReporter::waitForSending() {
    // An empty synchronous task returns once every earlier sending task has run.
    sendingQueue().sync([] {});
}

std::string CrashReporter::programBuildID() {
    std::string hex;
    // The first object listed is the program itself.
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto& out = *static_cast<std::string*>(data);
            // Note names and descriptions are padded to four-byte boundaries.
            const auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
            for (int i = 0; i < info->dlpi_phnum && out.empty(); ++i) {
                const auto& header = info->dlpi_phdr[i];
                if (header.p_type != PT_NOTE) continue;
                const char* at = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
                const char* end = at + header.p_memsz;
                while (out.empty() && at + sizeof(ElfW(Nhdr)) <= end) {
                    ElfW(Nhdr) note;
                    std::memcpy(&note, at, sizeof note);
                    const char* name = at + sizeof note;
                    const char* desc = name + align(note.n_namesz);
                    // A note that runs past the segment ends the scan of that segment.
                    if (desc + note.n_descsz > end) break;
                    // Only a GNU build-ID note counts, and its bytes are written as lowercase hex,
                    // two digits each.
                    if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                        static constexpr char digits[] = "0123456789abcdef";
                        for (std::size_t b = 0; b < note.n_descsz; ++b) {
                            const auto byte = static_cast<unsigned char>(desc[b]);
                            out += digits[byte >> 4];
                            out += digits[byte & 15];
                        }
                    }
                    at = desc + align(note.n_descsz);
                }
            }
            // Returning nonzero stops the iteration after the first object.
            return 1;
        },
        &hex);
    return hex;
}

} // namespace vantorel
