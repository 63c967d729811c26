/*
 * Runs the battery_dump executable on recorded power_supply trees and checks the JSON it prints.
 * Each case names a tree, the expected "status" string, and a list of slash-separated paths with
 * expected values. The helper dump spawns the tool with its stdout on a pipe, waits for a zero
 * exit and parses the captured text. The helper at walks a path through nested objects. The
 * parameterised test compares numbers within 0.01 and other values exactly. A separate test checks
 * that a root that does not exist still gives a "no battery" report.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/support/Json.h"

using namespace vantorel;

// Handed to posix_spawn so that the child runs with the test process's own environment.
extern char** environ;

namespace {

// Runs the dump command on a recorded tree (fixed argv, no shell) and parses its output.
std::optional<Json> dump(const std::string& tree) {
    const std::string tool = std::string(VANTOREL_TOOLS_DIR) + "/battery_dump";
    const std::string root = std::string(VANTOREL_FIXTURES) + "/power_supply/" + tree;
    // fds[0] is the read end, kept by the parent; fds[1] is the write end, which becomes the
    // child's stdout.
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The child drops its copy of the read end, so only the parent holds it.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(root.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end before reading. Otherwise read would never see
    // end-of-file, because a writer would still be open.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    // rc is checked only after both pipe ends are closed, so a failed spawn leaks no descriptors.
    // With no child started, there is nothing to wait for.
    if (rc != 0) return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash or a non-zero exit yields nullopt, so the test reports "did not run" rather than
    // comparing partial output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return parseJson(out);
}

// The path must resolve in the output. A null value then matches only a field that is present and
// equal to JSON null.
struct Expect {
    const char* path; // "snapshot/health/cycleCount"
    Json value;       // null: absent
};

struct ToolCase {
    std::string tree;
    std::string status;
    std::vector<Expect> fields;
};

// Splits the path at '/' and descends one object key per segment. It returns nullptr as soon as a
// level is not an object or lacks the key. "snapshot/health/cycleCount" looks up snapshot, then
// health, then cycleCount. The pointer refers into j and is valid only while j lives.
const Json* at(const Json& j, const std::string& path) {
    const Json* cur = &j;
    std::size_t start = 0;
    // Uses <= so that a trailing '/' still checks one empty-named key, e.g. "a/" looks up "a" and
    // then "".
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        // With no further slash the rest of the path is the key; otherwise it is the slash - start
        // characters before the slash.
        const auto key = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!cur->is_object() || !cur->contains(key)) return nullptr;
        cur = &(*cur)[key];
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return cur;
}

// 3.1 of 5 Ah, 0.8 A out at 11.5 V.
std::vector<Expect> onBattery92W() {
    // Shared by the on-battery status cases. 3.1 of 5 Ah is 62 %, and 0.8 A × 11.5 V is 9.2 W,
    // negative as power while discharging. The remaining energy is 3.1 × 11.5 = 35.65 Wh and the
    // time is 3.1 / 0.8 h = 232.5 min.
    return {{"snapshot/chargePercent", 62},        {"snapshot/isOnBattery", true},
            {"snapshot/power", -9.2},              {"snapshot/dischargeRate", 9.2},
            {"snapshot/rawRemainingWh", 3.1 * 11.5}, {"snapshot/timeRemainingMin", 3.1 / 0.8 * 60}};
}

const std::vector<ToolCase>& cases() {
    // A typed Json null, so the brace lists can state "present and null" for an Expect.
    const Json null = nullptr;
    // Built once on first call and kept for the life of the test binary. In charge-unit, 21.68775
    // Wh over 2.835 Ah is 7.65 V, so 9.5625 W is 1.25 A and 2.835 / 1.25 h gives 8165 / 60 ≈ 136.1
    // min. The biography's 4500 / 4800 = 93.75 % appears as 93 under health. In two-batteries, 29
    // of 42 Wh is ≈ 69.05 %.
    static const std::vector<ToolCase> all = {
        {"charge-unit", "ok",
         {{"snapshot/chargePercent", 63}, {"snapshot/isOnBattery", true}, {"snapshot/power", -9.5625},
          {"snapshot/dischargeRate", 9.5625}, {"snapshot/timeRemainingMin", 8165.0 / 60},
          {"snapshot/rawRemainingMAh", 2835}, {"snapshot/fullChargeMAh", 4500}, {"snapshot/remainingWh", 21.68775},
          {"snapshot/health/maxCapacityPercent", 93}, {"snapshot/health/cycleCount", 212},
          {"snapshot/health/temperatureCelsius", 31.2}, {"snapshot/health/conditionLabel", "Normal"},
          {"snapshot/adapterWatts", null}, {"snapshot/timeToFullMin", null},
          {"biography/cycleCount", 212}, {"biography/designCapacity", 4800}, {"biography/healthPercent", 93.75}}},
        // Charging at 23.5 W from a 65 W USB-C charger; the energy figure is energy_now (28.89 Wh)
        // and the capacities are taken at the design voltage (15.44 V).
        {"energy-unit", "ok",
         {{"snapshot/chargePercent", 57}, {"snapshot/isOnBattery", false}, {"snapshot/power", 16.921 * 1.386},
          {"snapshot/dischargeRate", null}, {"snapshot/timeRemainingMin", null}, {"snapshot/timeToFullMin", 56},
          {"snapshot/rawRemainingWh", 28.89}, {"snapshot/fullChargeMAh", 3282},
          {"snapshot/health/maxCapacityPercent", 88}, {"snapshot/health/temperatureCelsius", null},
          {"snapshot/adapterWatts", 65}, {"snapshot/adapterPassport/bestProfileWatts", 65},
          {"snapshot/adapterPassport/activeProfileWatts", 65}, {"biography/cycleCount", 87}}},
        {"no-power-now", "ok",
         {{"snapshot/chargePercent", 81}, {"snapshot/isOnBattery", true}, {"snapshot/power", -12.24 * 0.712},
          {"snapshot/dischargeRate", 12.24 * 0.712}, {"snapshot/timeRemainingMin", 33.372 / (12.24 * 0.712) * 60},
          {"snapshot/rawRemainingWh", 12.24 * 2.726}}},
        {"positive-current-discharging", "ok",
         {{"snapshot/chargePercent", 44}, {"snapshot/power", -11.102 * 1.432}, {"snapshot/dischargeRate", 11.102 * 1.432},
          {"snapshot/timeRemainingMin", 1.725 / 1.432 * 60}, {"snapshot/health/maxCapacityPercent", 90},
          {"snapshot/health/cycleCount", 512}}},
        // The firmware's 104 % is full, and so is the charge above full.
        {"capacity-over-100", "ok",
         {{"snapshot/chargePercent", 100}, {"snapshot/isFullyCharged", true}, {"snapshot/rawRemainingMAh", 5000},
          {"snapshot/rawRemainingWh", 13.05 * 5}, {"snapshot/power", 0.0}, {"snapshot/dischargeRate", null},
          {"snapshot/isOnBattery", false}, {"snapshot/health/maxCapacityPercent", 96}}},
        {"cycle-count-zero", "ok",
         {{"snapshot/chargePercent", 80}, {"snapshot/health/cycleCount", null}, {"snapshot/health/maxCapacityPercent", 95},
          {"snapshot/isOnBattery", false}, {"biography/cycleCount", null}}},
        {"no-battery", "no battery", {{"hasBattery", false}, {"snapshot", null}, {"biography/hasAnything", false}}},
        {"garbage", "ok",
         {{"snapshot/chargePercent", 57}, {"snapshot/isOnBattery", true}, {"snapshot/power", null},
          {"snapshot/rawRemainingMAh", null}, {"snapshot/remainingWh", null}, {"snapshot/health", null},
          {"biography/cycleCount", null}}},
        {"missing-files", "no reading", {{"hasBattery", true}, {"snapshot", null}}},
        // BAT0 idle at 95 % ("Unknown"), BAT1 draining 9.5 W at 45 %, an empty BAT2 bay: one pack
        // of 29 of 42 Wh at the design voltage 11.4 V; the voltage weighted by full energy.
        {"two-batteries", "ok",
         {{"snapshot/chargePercent", 29.0 / 42 * 100}, {"snapshot/isOnBattery", true}, {"snapshot/power", -9.5},
          {"snapshot/dischargeRate", 9.5}, {"snapshot/rawRemainingWh", 29.0}, {"snapshot/fullChargeMAh", 3684},
          {"snapshot/timeRemainingMin", 29.0 / 9.5 * 60}, {"snapshot/health/maxCapacityPercent", 90},
          {"snapshot/health/cycleCount", 310}}},
        // On battery (adapter offline) a current is a discharge whatever the status says, or with no status.
        {"status-unknown-on-battery", "ok", onBattery92W()},
        {"status-full-on-battery", "ok", onBattery92W()},
        {"status-not-charging-on-battery", "ok", onBattery92W()},
        {"no-status-file", "ok", onBattery92W()},
        {"capacity-110", "ok",
         {{"snapshot/chargePercent", 100}, {"snapshot/rawRemainingMAh", 5000}, {"snapshot/isOnBattery", false},
          {"snapshot/power", 0.0}}},
        {"energy-above-full", "ok",
         {{"snapshot/chargePercent", 100}, {"snapshot/rawRemainingWh", 50.0}, {"snapshot/remainingWh", 50.0},
          {"snapshot/isFullyCharged", true}, {"snapshot/health/maxCapacityPercent", 87}}},
        // 90 A at 11.5 V is no laptop: only the watts go, the rest of the reading stays.
        {"huge-current", "ok",
         {{"snapshot/power", null}, {"snapshot/dischargeRate", null}, {"snapshot/chargePercent", 62},
          {"snapshot/isOnBattery", true}, {"snapshot/rawRemainingWh", 3.1 * 11.5},
          {"snapshot/health/maxCapacityPercent", 92}, {"snapshot/health/temperatureCelsius", null}}},
    };
    return all;
}

class DumpTool : public ::testing::TestWithParam<ToolCase> {};

// Each expected path must be present. Numbers are compared by value as doubles, so an integer 62
// matches 62.004.
TEST_P(DumpTool, PrintsTheSnapshotAPersonWouldExpect) {
    const auto& c = GetParam();
    auto out = dump(c.tree);
    ASSERT_TRUE(out) << "the tool did not run or printed no JSON";
    EXPECT_EQ((*out)["status"], c.status);
    for (const auto& e : c.fields) {
        const Json* v = at(*out, e.path);
        ASSERT_TRUE(v) << e.path << " missing from the output";
        // Both sides must be numbers for the tolerance. An expected number against an output null
        // falls through to EXPECT_EQ and fails.
        if (e.value.is_number() && v->is_number()) {
            EXPECT_NEAR(v->get<double>(), e.value.get<double>(), 0.01) << e.path;
        } else {
            EXPECT_EQ(*v, e.value) << e.path;
        }
    }
}

// Test names may hold only letters, digits and underscores, so dashes in tree names become
// underscores, e.g. charge-unit becomes charge_unit.
INSTANTIATE_TEST_SUITE_P(Trees, DumpTool, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string n = info.param.tree;
    for (auto& ch : n)
        if (ch == '-') ch = '_';
    return n;
});

// The tool must still exit 0 and print JSON when the root directory is absent.
TEST(DumpToolRoot, AMissingRootIsNoBatteryNotACrash) {
    auto out = dump("does-not-exist");
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)["status"], "no battery");
}

} // namespace
