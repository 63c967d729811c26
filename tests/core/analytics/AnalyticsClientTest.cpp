/*
 * Tests the analytics path against a local HTTP server. FunnelTracker records events through an
 * AnalyticsGate, which holds a factory for AnalyticsClientService and whether analytics is on.
 * AnalyticsClient posts JSON batches carrying the app key, the client user, a test-mode flag and
 * the signals. The cases cover key checks, wire fields, silence while analytics is off, dropping
 * queued and in-flight work when consent is withdrawn, and a server that never answers without
 * slowing recording or shutdown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LocalHttpServer.h"
#include "core/analytics/AnalyticsClientService.h"
#include "core/analytics/AnalyticsConsent.h"
#include "core/analytics/AnalyticsGate.h"
#include "core/analytics/FunnelTracker.h"
#include "core/analytics/CurlHttpTransport.h"
#include "core/support/Json.h"

namespace vantorel {
namespace {

using testing::LocalHttpServer;

// Fixed, well-formed identifiers used by every pipeline below.
const std::string appID = "6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5";
const std::string clientUser = "0B8E2F3A-1C4D-4E5F-9A6B-7C8D9E0F1A2B";

// The key is accepted in either letter case. An empty key, free text, an unhyphenated form with an
// extra character and a form one character short are all rejected, as is an empty user.
TEST(AnalyticsClientService, ConstructionNeedsAKeyAndAUser) {
    AnalyticsClient client("", std::make_shared<CurlHttpTransport>());
    EXPECT_TRUE(AnalyticsClientService::make(client, appID, clientUser, false));
    EXPECT_TRUE(AnalyticsClientService::make(client, "6f1c2d3e-4a5b-4c6d-8e7f-90a1b2c3d4e5", clientUser, false));
    for (const char* bad : {"", "not-a-key", "6F1C2D3E4A5B4C6D8E7F90A1B2C3D4E5X", "6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E"})
        EXPECT_FALSE(AnalyticsClientService::make(client, bad, clientUser, false)) << bad;
    EXPECT_FALSE(AnalyticsClientService::make(client, appID, "", false));
}

// Members are declared in the order they depend on each other: defaults, counters over defaults,
// client, gate, funnel. So each is built after what it uses and destroyed before it. The gate gets
// a factory that captures this, not a ready service.
struct Pipeline {
    // In test mode every event is transmitted at once; otherwise events wait
    // for the interval.
    explicit Pipeline(const std::string& endpoint, bool enabled, double timeout = 30, bool testMode = true)
        : client(endpoint, std::make_shared<CurlHttpTransport>(), timeout),
          gate(enabled, [this, testMode] { return AnalyticsClientService::make(client, appID, clientUser, testMode); }),
          funnel(gate, counters, defaults) {}
    MemoryPreferences defaults;
    UsageCounters counters{defaults};
    AnalyticsClient client;
    AnalyticsGate gate;
    FunnelTracker funnel;
};

// Flattens the signal names from every posted body, in arrival order.
std::vector<std::string> signalNames(const std::vector<std::string>& bodies) {
    std::vector<std::string> names;
    for (const auto& body : bodies) {
        const auto batch = Json::parse(body);
        for (const auto& s : batch.at("signals")) names.push_back(s.at("name"));
    }
    return names;
}

TEST(AnalyticsClient, EventsArriveAtTheServerWithTheirFields) {
    LocalHttpServer server;
    Pipeline p(server.url(), true);
    p.funnel.noteReceipt(40, 25, ReceiptOutcome::measured);
    // Waiting for idle after the body arrives means no request is still running when the bodies
    // are read.
    ASSERT_TRUE(server.waitForBodies(1));
    p.client.waitUntilIdle();

    std::vector<Json> signals;
    for (const auto& body : server.bodies()) {
        const auto batch = Json::parse(body);
        EXPECT_EQ(batch.at("appID"), appID);
        EXPECT_EQ(batch.at("clientUser"), clientUser);
        EXPECT_EQ(batch.at("isTestMode"), true);
        for (const auto& s : batch.at("signals")) signals.push_back(s);
    }
    ASSERT_EQ(signals.size(), 1U);
    EXPECT_EQ(signals[0].at("name"), "Funnel.receiptShown");
    EXPECT_EQ(signals[0].at("parameters"), (Json{{"Funnel.promisedMinutes", "40"},
                                                 {"Funnel.measuredMinutes", "25"},
                                                 {"Funnel.outcome", "measured"}}));
    // The float value is measured minus promised: 25 - 40 = -15.
    EXPECT_EQ(signals[0].at("floatValue"), -15.0);
}

TEST(AnalyticsClient, NothingIsSentWithAnalyticsOff) {
    LocalHttpServer server;
    Pipeline p(server.url(), false);
    p.funnel.noteLaunch(true);
    p.funnel.noteReceipt(10, 12, ReceiptOutcome::measured);
    p.client.transmitNow();
    p.client.waitUntilIdle();

    // Even a resume followed at once by a suspend, with a later quit and flush, opens no
    // connection.
    p.gate.resume();
    p.gate.suspend();
    p.funnel.noteQuit();
    p.client.transmitNow();
    p.client.waitUntilIdle();
    EXPECT_EQ(server.connections(), 0);
    // No "sent" marker for first launch is written while analytics is off.
    EXPECT_FALSE(p.defaults.contains("vantorel.funnel.sent.firstLaunch"));
}

// Events queued before consent is withdrawn are dropped then, not kept for
// the next transmission; after consent returns only new events go.
TEST(AnalyticsClient, WithdrawingConsentDropsWhatWasQueued) {
    LocalHttpServer server;
    // Test mode is off, so the 50 receipts wait in the queue and are still unsent when consent is
    // withdrawn.
    Pipeline p(server.url(), true, 30, false);
    AppSettings settings(p.defaults);
    // The consent object writes the setting and drives the gate; its callback is ignored here.
    AnalyticsConsent consent(settings, &p.gate, [](bool) {});
    for (int i = 0; i < 50; ++i) p.funnel.noteReceipt(i, i, ReceiptOutcome::measured);

    consent.setEnabled(false);
    p.client.transmitNow();
    p.client.waitUntilIdle();
    EXPECT_EQ(server.connections(), 0);

    consent.setEnabled(true);
    p.funnel.noteQuit();
    p.client.transmitNow();
    ASSERT_TRUE(server.waitForBodies(1));
    p.client.waitUntilIdle();
    EXPECT_EQ(signalNames(server.bodies()), std::vector<std::string>{"Funnel.quitPerformed"});
}

// A batch already on its way when consent is withdrawn is cancelled and
// never sent again.
TEST(AnalyticsClient, WithdrawingConsentEndsTheBatchInFlightForGood) {
    // This server accepts connections but never answers, so a request stays open.
    LocalHttpServer silent(false);
    Pipeline p(silent.url(), true, 30, false);
    AppSettings settings(p.defaults);
    AnalyticsConsent consent(settings, &p.gate, [](bool) {});
    p.funnel.noteQuit();
    p.client.transmitNow();
    ASSERT_TRUE(silent.waitForConnections(1));
    const auto start = std::chrono::steady_clock::now();
    consent.setEnabled(false);
    p.client.waitUntilIdle();
    // A 30 s timeout ending in under a second shows that the request was cancelled.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "cancelled, not timed out";
    p.client.transmitNow();
    p.client.waitUntilIdle();
    // Still one connection after another flush: the cancelled batch is not sent again.
    EXPECT_EQ(silent.connections(), 1);
}

TEST(AnalyticsClient, ASilentServerCostsTheSenderNothing) {
    LocalHttpServer silent(false);
    // A 0.3 s request timeout keeps each attempt short.
    Pipeline p(silent.url(), true, 0.3);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) p.funnel.noteReceipt(i, i, ReceiptOutcome::inconclusive);
    const auto sending = std::chrono::steady_clock::now() - start;
    // Recording 50 events takes under 200 ms, so recording does not wait on the network.
    EXPECT_LT(sending, std::chrono::milliseconds(200));

    // Each request gives up at its time bound; the failed batch waits for the
    // next interval instead of being retried at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    p.client.waitUntilIdle();
    EXPECT_GE(silent.connections(), 1);
    // In 1.5 s at 0.3 s per request, at least one attempt and no more than 8 show that failures
    // are not retried at once.
    EXPECT_LE(silent.connections(), 8);

    const auto teardown = std::chrono::steady_clock::now();
    p.gate.suspend();
    // Suspending returns within 100 ms even after failed sends.
    EXPECT_LT(std::chrono::steady_clock::now() - teardown, std::chrono::milliseconds(100));
}

TEST(AnalyticsClient, QuittingDoesNotWaitForARequestInFlight) {
    LocalHttpServer silent(false);
    auto p = std::make_unique<Pipeline>(silent.url(), true, 30);
    p->funnel.noteQuit();
    // Polls for up to two seconds until the quit event's request connects.
    for (int i = 0; i < 200 && silent.connections() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(silent.connections(), 1);
    const auto start = std::chrono::steady_clock::now();
    // Destroying the pipeline with a 30 s request still open must return within a second.
    p.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

} // namespace
} // namespace vantorel
