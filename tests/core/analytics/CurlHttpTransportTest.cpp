/*
 * Tests CurlHttpTransport against a LocalHttpServer on 127.0.0.1. HTTPS must deliver only when the
 * certificate names the host asked for and comes from a trusted authority. Plain HTTP must go only
 * to a loopback host. A silent server must end the request by its deadline, and a cancel flag must
 * end a request already in flight. Each case checks the status returned by post, a code or
 * nullopt, against the server's accepted connections and kept bodies. That is how a refusal before
 * connecting is told apart from one during the handshake.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LocalHttpServer.h"
#include "TestCertificates.h"
#include "core/analytics/CurlHttpTransport.h"

namespace vantorel {
namespace {

using testing::LocalHttpServer;
using testing::TestCertificates;
using SteadyClock = std::chrono::steady_clock;

// Every HTTPS test is skipped, with the recorded reason, when the test certificates could not be
// prepared.
class HttpsTransport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!certificates().failure.empty()) GTEST_SKIP() << certificates().failure;
    }
    static const TestCertificates& certificates() { return TestCertificates::get(); }
    // The transport is given the test authority's CA file, so a certificate it signed can verify;
    // a default-built transport has no such file.
    static CurlHttpTransport trustingTheTestAuthority() { return CurlHttpTransport({.caFile = certificates().caFile}); }
};

// Each case starts its own server with the case's certificate and posts one JSON body. Delivery
// must show status 204 and exactly that body on the server.
TEST_F(HttpsTransport, DeliversOnlyToACertificateThatNamesTheHostFromATrustedAuthority) {
    struct Case {
        const char* name;
        LocalHttpServer::Tls certificate;
        const char* host;
        bool trustsTheTestAuthority;
        bool delivered;
    };
    const auto& c = certificates();
    const Case cases[] = {
        {"the address the certificate names", c.local, "127.0.0.1", true, true},
        {"the host name the certificate names", c.local, "localhost", true, true},
        {"a certificate for another host", c.otherHost, "127.0.0.1", true, false},
        {"a certificate from an authority nobody trusts", c.stranger, "127.0.0.1", true, false},
        {"the system store, which never holds the test authority", c.local, "127.0.0.1", false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        LocalHttpServer server(true, k.certificate);
        // The last case uses the default transport, which does not trust the test authority.
        CurlHttpTransport transport = k.trustsTheTestAuthority ? trustingTheTestAuthority() : CurlHttpTransport();
        const std::string url = "https://" + std::string(k.host) + ":" + std::to_string(server.port()) + "/v1/";
        // The last argument is the time bound in seconds; the deadline test below shows 0.5 takes
        // about half a second.
        const auto status = transport.post(url, "application/json", "{\"hello\":1}", 5);
        if (k.delivered) {
            EXPECT_EQ(status, 204);
            EXPECT_EQ(server.bodies(), std::vector<std::string>{"{\"hello\":1}"});
        } else {
            EXPECT_EQ(status, std::nullopt);
            // At least one accepted connection proves the server was reached, so the nullopt came
            // from TLS verification and not from a missing listener.
            EXPECT_GE(server.connections(), 1) << "refused in the handshake, not for want of a server";
            EXPECT_TRUE(server.bodies().empty());
        }
    }
}

// 0.0.0.0 reaches this machine's listeners on Linux although it is no
// loopback address: the local server would see the request if it went.
TEST(HttpTransport, PlainHttpGoesOnlyToALoopbackAddress) {
    LocalHttpServer server;
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string url;
        bool delivered;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + port + "/v1/", true},
        {"http://localhost:" + port + "/v1/", true},
        {"HTTP://127.0.0.1:" + port + "/v1/", true},
        {"http://0.0.0.0:" + port + "/v1/", false},
        {"ftp://127.0.0.1:" + port + "/v1/", false},
        {"file:///etc/hostname", false},
        {"127.0.0.1:" + port + "/v1/", false},
    };
    CurlHttpTransport transport;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.url);
        // One server serves every case, so each case checks the growth of the connection count
        // rather than its total.
        const int before = server.connections();
        const auto status = transport.post(k.url, "text/plain", "x", 5);
        EXPECT_EQ(status, k.delivered ? std::optional(204) : std::nullopt);
        EXPECT_EQ(server.connections(), before + (k.delivered ? 1 : 0));
    }
    // Port 1 has no listener, so the connection itself fails within the 2 second bound.
    EXPECT_EQ(transport.post("http://127.0.0.1:1/v1/", "text/plain", "x", 2), std::nullopt) << "nobody listens";
}

// For both schemes the server accepts and never answers, even to a TLS handshake. A 0.5 s bound
// must finish after at least 450 ms and before 1500 ms, on exactly one connection.
TEST_F(HttpsTransport, AServerThatNeverAnswersEndsWithinTheDeadline) {
    for (const bool tls : {true, false}) {
        SCOPED_TRACE(tls ? "https" : "http");
        LocalHttpServer silent(false, tls ? std::optional(certificates().local) : std::nullopt);
        auto transport = trustingTheTestAuthority();
        const auto start = SteadyClock::now();
        EXPECT_EQ(transport.post(silent.url(), "text/plain", "x", 0.5), std::nullopt);
        const auto took = SteadyClock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(450));
        EXPECT_LT(took, std::chrono::milliseconds(1500));
        EXPECT_EQ(silent.connections(), 1);
    }
}

TEST_F(HttpsTransport, CancelEndsARequestInFlight) {
    LocalHttpServer silent(false, certificates().local);
    auto transport = trustingTheTestAuthority();
    std::atomic<bool> cancel{false};
    // Starting at 0 rather than nullopt makes the final check prove that post really returned
    // nullopt.
    std::optional<int> status = 0;
    std::thread request([&] { status = transport.post(silent.url(), "text/plain", "x", 60, &cancel); });
    // Waiting for the connection makes the flag land during the request, not before it starts.
    ASSERT_TRUE(silent.waitForConnections(1));
    const auto cancelled = SteadyClock::now();
    cancel = true;
    request.join();
    // The request ends within 500 ms of the flag, far inside its 60 second bound.
    EXPECT_LT(SteadyClock::now() - cancelled, std::chrono::milliseconds(500));
    EXPECT_EQ(status, std::nullopt);
}

} // namespace
} // namespace vantorel
