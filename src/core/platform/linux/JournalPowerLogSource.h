#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/PowerLogSource.h"

namespace vantorel {

// Suspend and resume from the systemd journal: systemd-sleep's "Entering
// sleep state" and "System returned from sleep state" entries of the last 30
// days, newest first (so the output cap keeps the newest), read with
// journalctl under a time bound, and written back as log rows. Only entries
// that root or the kernel logged count: any program can set a MESSAGE_ID.
// The journal says nothing of charge, power source or wake cause: those
// stay absent.
class JournalPowerLogSource final : public PowerLogSource {
public:
    static constexpr std::string_view kSleepStart = "6bbd95ee977941e497c48be27c254128";
    static constexpr std::string_view kSleepStop = "8811e6df2a8e40f58a94cea26f8ebf14";
    static constexpr std::size_t kOutputCap = 4 << 20;

    JournalPowerLogSource();
    // Another program and arguments printing journal JSON lines (tests), and
    // the journal directories whose system files this user must be able to
    // read (none: not checked).
    JournalPowerLogSource(std::string program, std::vector<std::string> arguments,
                          std::vector<std::filesystem::path> journalDirectories = {});

    Output read() override;

    // journalctl's JSON lines, in any order, as log rows in time order. Lines
    // that are not JSON objects, lack a field, or come neither from root
    // (_UID 0) nor from the kernel transport are skipped.
    static std::string rows(std::string_view jsonLines);

    // Why this user cannot read the system journal in these directories
    // (its files exist, none is readable); nothing when it can, or when
    // there is no system journal to ask about.
    static std::optional<std::string> unreadableSystemJournal(const std::vector<std::filesystem::path>& directories);

private:
    std::string program_;
    std::vector<std::string> arguments_;
    std::vector<std::filesystem::path> journalDirectories_;
};

} // namespace vantorel
