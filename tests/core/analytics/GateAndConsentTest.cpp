/*
 * Tests AnalyticsGate, which builds a backing analytics service from a factory on resume, drops it
 * on suspend, and forwards send only while it holds one. Also tests AnalyticsConsent, which writes
 * the stored setting, suspends or resumes the gate, and calls the crash-reporting callback only on
 * enabling. CountingFactory counts the gate's factory calls and keeps the last service made, so a
 * test can see whether a fresh adapter was built. The Consent bundle builds its gate from the
 * stored setting, so the gate starts as the setting says.
 */
#include <gtest/gtest.h>

#include "RecordingService.h"
#include "core/analytics/AnalyticsConsent.h"
#include "core/analytics/AnalyticsGate.h"

namespace vantorel {
namespace {

using testing::RecordingService;

// A factory whose calls are counted. It returns nullptr when told to fail, and otherwise keeps the
// last RecordingService it made.
struct CountingFactory {
    int calls = 0;
    bool fails = false;
    std::shared_ptr<RecordingService> last;
    AnalyticsGate::Factory factory() {
        // The lambda captures this, so the CountingFactory must outlive any gate holding the
        // factory.
        return [this]() -> std::shared_ptr<AnalyticsServiceProtocol> {
            ++calls;
            if (fails) return nullptr;
            last = std::make_shared<RecordingService>();
            return last;
        };
    }
};

// A gate built off never calls the factory while off. Two resumes build only one service, and a
// send then reaches it with its parameters.
TEST(AnalyticsGate, AGateBuiltOffCallsNoFactoryUntilResumed) {
    CountingFactory made;
    AnalyticsGate gate(false, made.factory());
    gate.send("Funnel.firstLaunch", {}, std::nullopt);
    EXPECT_FALSE(gate.isRecording());
    EXPECT_EQ(made.calls, 0);

    gate.resume();
    gate.resume();
    EXPECT_EQ(made.calls, 1);
    EXPECT_TRUE(gate.isRecording());
    gate.send("Funnel.quitPerformed", {{"Funnel.a", "b"}}, 2.0);
    ASSERT_EQ(made.last->sent().size(), 1U);
    EXPECT_EQ(made.last->sent()[0].parameters.at("Funnel.a"), "b");
}

// A gate built on calls the factory at once. After suspend, a send reaches no service, and resume
// makes a new one: two factory calls in all.
TEST(AnalyticsGate, SuspendDropsAtOnceAndResumeBuildsAFreshAdapter) {
    CountingFactory made;
    AnalyticsGate gate(true, made.factory());
    const auto first = made.last;
    gate.suspend();
    EXPECT_FALSE(gate.isRecording());
    gate.send("Funnel.quitPerformed", {}, std::nullopt);
    EXPECT_TRUE(first->sent().empty());

    gate.resume();
    gate.send("Funnel.quitPerformed", {}, std::nullopt);
    EXPECT_NE(made.last, first);
    EXPECT_EQ(made.last->sent().size(), 1U);
    EXPECT_EQ(made.calls, 2);
}

// A factory returning nullptr leaves the gate off, both when built and on resume, and is called
// once for each.
TEST(AnalyticsGate, AFactoryThatFailsLeavesTheGateOff) {
    CountingFactory made;
    made.fails = true;
    AnalyticsGate gate(true, made.factory());
    EXPECT_FALSE(gate.isRecording());
    gate.resume();
    EXPECT_FALSE(gate.isRecording());
    EXPECT_EQ(made.calls, 2);
}

// A backing service that switches analytics off from inside its own send
// would deadlock a gate that called it under the lock.
class SuspendingService final : public AnalyticsServiceProtocol {
public:
    // Set after the gate is built, because the gate needs this service from its factory first.
    AnalyticsGate* gate = nullptr;
    int sends = 0;
    bool isRecording() const override { return true; }
    void send(const std::string&, const std::map<std::string, std::string>&, std::optional<double>) override {
        ++sends;
        gate->suspend();
    }
};

// The first send suspends the gate from inside the service, and the second send is then dropped.
// Calling the service while holding the gate's lock would deadlock here.
TEST(AnalyticsGate, TheBackingServiceIsCalledOutsideTheLock) {
    auto backing = std::make_shared<SuspendingService>();
    AnalyticsGate gate(true, [&] { return backing; });
    backing->gate = &gate;
    gate.send("Funnel.quitPerformed", {}, std::nullopt);
    gate.send("Funnel.quitPerformed", {}, std::nullopt);
    EXPECT_EQ(backing->sends, 1);
    EXPECT_FALSE(gate.isRecording());
}

// The gate is built from the stored setting, and crashStarts records each flag passed to the
// crash-reporting callback.
struct Consent {
    MemoryPreferences defaults;
    AppSettings settings{defaults};
    CountingFactory made;
    AnalyticsGate gate{settings.analyticsEnabled.get(), made.factory()};
    std::vector<bool> crashStarts;
    std::function<void(bool)> recordStarts() {
        return [this](bool enabled) { crashStarts.push_back(enabled); };
    }
};

// Empty preferences give a setting that reads true, so the gate starts recording.
TEST(AnalyticsConsent, AFreshInstallStartsOn) {
    Consent c;
    EXPECT_TRUE(c.settings.analyticsEnabled.get());
    EXPECT_TRUE(c.gate.isRecording());
}

// Disabling stores false and stops the gate without calling the callback. Enabling stores true,
// resumes the gate, which is the factory's second call after the one at construction, and calls
// the callback once with true.
TEST(AnalyticsConsent, TogglingKeepsSettingGateAndCrashReportingInStep) {
    Consent c;
    AnalyticsConsent consent(c.settings, &c.gate, c.recordStarts());
    consent.setEnabled(false);
    EXPECT_EQ(c.defaults.getBool("vantorel.analyticsEnabled"), false);
    EXPECT_FALSE(c.gate.isRecording());
    EXPECT_TRUE(c.crashStarts.empty()); // crash reporting is never stopped

    consent.setEnabled(true);
    EXPECT_EQ(c.defaults.getBool("vantorel.analyticsEnabled"), true);
    EXPECT_TRUE(c.gate.isRecording());
    EXPECT_EQ(c.made.calls, 2);
    EXPECT_EQ(c.crashStarts, std::vector<bool>{true});
}

// With a null gate, setEnabled still stores the setting and still calls the crash-reporting
// callback on enabling.
TEST(AnalyticsConsent, WithoutAGateTheSettingIsStillStored) {
    Consent c;
    AnalyticsConsent consent(c.settings, nullptr, c.recordStarts());
    consent.setEnabled(false);
    consent.setEnabled(true);
    EXPECT_EQ(c.defaults.getBool("vantorel.analyticsEnabled"), true);
    EXPECT_EQ(c.crashStarts, std::vector<bool>{true});
}

} // namespace
} // namespace vantorel
