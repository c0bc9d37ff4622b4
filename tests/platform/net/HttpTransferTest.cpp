/*
 * Runs HttpTransfer against local test servers and checks what its callbacks report. A test sets
 * up paths on the server, starts a transfer whose callbacks write into an Outcome, and runs the
 * event loop until a final callback has come. Progress may be reported many times, but a transfer
 * ends with one response or one failure, or with neither when it is cancelled or destroyed first.
 * HTTP settings are shared by the process, so they are set before a transfer starts and restored
 * after each test.
 */
#include "platform/net/HttpTransfer.h"


#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/EventLoop.h"
#include "platform/net/HttpSettings.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/LoopbackListener.h"
#include "platform/testing/ManualClockTest.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::HttpTestServer;

constexpr std::int64_t kWaitMs = 20'000;

// Everything one transfer reported, and on which thread.
struct Outcome {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    // Responses and failures are counted together, so a transfer that reported both, or one of
    // them twice, would show up as 2.
    int finalCallbacks = 0;
    bool allOnLoopThread = true;

    bool done() const { return finalCallbacks > 0; }
};

class HttpTransferTest : public testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        savedSettings_ = HttpSettings::current();
    }
    void TearDown() override {
        // A transfer still running is ended first, so that no callback comes while the settings
        // and the loop are being taken down.
        transfer_.reset();
        HttpSettings::set(savedSettings_);
        ManualClockTest::TearDown();
    }

    // The callbacks hold a reference to outcome, so it must live for as long as they can still
    // run. The thread calling this is taken to be the loop's thread, and each callback compares
    // its own thread with it.
    HttpTransfer::Callbacks recordInto(Outcome& outcome) {
        const auto loopThread = std::this_thread::get_id();
        auto onLoop = [&outcome, loopThread] {
            if (std::this_thread::get_id() != loopThread) outcome.allOnLoopThread = false;
        };
        return HttpTransfer::Callbacks{
            [&outcome, onLoop](std::uint64_t loaded, std::uint64_t total) {
                onLoop();
                outcome.progress.emplace_back(loaded, total);
            },
            [&outcome, onLoop](const HttpResponse& response) {
                onLoop();
                outcome.response = response;
                ++outcome.finalCallbacks;
            },
            [&outcome, onLoop](const HttpFailure& failure) {
                onLoop();
                outcome.failure = failure;
                ++outcome.finalCallbacks;
            }};
    }

    // Starts a GET and runs the loop until it has finished.
    Outcome fetch(const std::string& url, NameValueList headers = {}) {
        Outcome outcome;
        // The assignment also destroys the transfer of an earlier fetch.
        transfer_ = HttpTransfer::start(HttpRequest{url, std::move(headers)}, recordInto(outcome));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one. After a timeout the caller gets an outcome with neither response nor
        // failure.
        EXPECT_TRUE(loop().runUntil([&] { return outcome.done(); }, kWaitMs)) << url;
        return outcome;
    }

    // Runs everything already posted to the loop (the queue is first in, first out).
    void drainLoop() {
        bool reached = false;
        loop().post([&] { reached = true; });
        ASSERT_TRUE(loop().runUntil([&] { return reached; }, kWaitMs));
    }

    HttpTestServer server_;
    std::unique_ptr<HttpTransfer> transfer_;
    HttpSettings savedSettings_;
};

TEST_F(HttpTransferTest, DeliversTheBodyAsBytesAndAsText) {
    // Holds each byte value once, so zero bytes, line breaks and invalid UTF-8 must all pass
    // through unchanged.
    Bytes everyByte;
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<std::uint8_t>(b));
    server_.serve("/bytes.bin", everyByte);
    server_.serve("/text.txt", std::string("\xEF\xBB\xBF") + "h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C");

    const Outcome bytes = fetch(server_.url("/bytes.bin"));
    ASSERT_TRUE(bytes.response);
    EXPECT_EQ(bytes.response->status, 200);
    EXPECT_EQ(bytes.response->body, everyByte);
    EXPECT_EQ(bytes.finalCallbacks, 1);
    EXPECT_TRUE(bytes.allOnLoopThread);

    const Outcome text = fetch(server_.url("/text.txt"));
    ASSERT_TRUE(text.response);
    // text() drops the three byte UTF-8 mark at the front of the body.
    EXPECT_EQ(text.response->text(), "h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C");
    EXPECT_FALSE(text.failure);
}

// The limit holds for a body sent in one piece or in several.
TEST_F(HttpTransferTest, ABodyOverItsLimitIsAFailure) {
    server_.serve("/whole.bin", Bytes(1000, 7));
    // The first piece of 600 bytes is within both limits; it is the second that brings the sum to
    // 1000, so the count has to run across pieces.
    server_.serveSlow("/pieces.bin", {std::string(600, 'a'), std::string(400, 'b')}, std::chrono::milliseconds(1));
    for (const char* path : {"/whole.bin", "/pieces.bin"}) {
        SCOPED_TRACE(path);
        // The limit is inclusive: 1000 bytes pass under a limit of 1000 and fail under 999.
        for (const std::uint64_t limit : {999u, 1000u}) {
            Outcome outcome;
            HttpRequest request{server_.url(path), {}};
            request.maxBodyBytes = limit;
            transfer_ = HttpTransfer::start(std::move(request), recordInto(outcome));
            ASSERT_TRUE(loop().runUntil([&] { return outcome.done(); }, kWaitMs));
            if (limit == 999) {
                ASSERT_TRUE(outcome.failure);
                EXPECT_EQ(outcome.failure->message, "the body is larger than the limit of 999 bytes");
            } else {
                ASSERT_TRUE(outcome.response);
                EXPECT_EQ(outcome.response->body.size(), 1000u);
            }
        }
    }
}

TEST_F(HttpTransferTest, ReportsProgressInSeveralStepsUpToTheTotal) {
    server_.serveSlow("/slow.bin", std::vector<std::string>(5, std::string(1000, 'x')),
                      std::chrono::milliseconds(40));

    const Outcome outcome = fetch(server_.url("/slow.bin"));

    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->body.size(), 5000u);
    // Five pieces are sent, but neighbouring ones may arrive together, so fewer reports than
    // pieces are accepted.
    ASSERT_GE(outcome.progress.size(), 3u);
    for (std::size_t i = 0; i < outcome.progress.size(); ++i) {
        EXPECT_EQ(outcome.progress[i].second, 5000u) << "report " << i;
        if (i > 0) {
            // Strictly greater: the same amount must not be reported twice.
            EXPECT_GT(outcome.progress[i].first, outcome.progress[i - 1].first) << "report " << i;
        }
    }
    EXPECT_EQ(outcome.progress.back(), std::make_pair(std::uint64_t{5000}, std::uint64_t{5000}));
    EXPECT_TRUE(outcome.allOnLoopThread);
}

TEST_F(HttpTransferTest, AnErrorStatusIsAFailureCarryingTheStatus) {
    // The body is large enough that it would give progress reports if it were treated as a
    // download.
    server_.serveStatus("/broken", 500, std::string(20000, 'e'));  // an error page with a body
    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c : {Case{"/missing", 404}, Case{"/broken", 500}}) {
        const Outcome outcome = fetch(server_.url(c.path));
        ASSERT_TRUE(outcome.failure) << c.path;
        EXPECT_EQ(outcome.failure->status, c.status);
        EXPECT_THAT(outcome.failure->message, HasSubstr(std::to_string(c.status)));
        EXPECT_FALSE(outcome.response);
        EXPECT_TRUE(outcome.progress.empty()) << c.path;  // an error page is no download
        EXPECT_EQ(outcome.finalCallbacks, 1);
    }
}

TEST_F(HttpTransferTest, TransportFailuresCarryNoStatus) {
    const testing::LoopbackListener refusing(testing::LoopbackListener::Mode::Refusing);
    server_.serveDropped("/dropped.bin", std::string(100, 'd'), 1000);
    // This path redirects to itself, so the transfer ends only if the number of redirects is
    // limited.
    server_.serveRedirect("/loop", "/loop");
    const std::string cases[] = {
        server_.url("/dropped.bin"),
        "http://127.0.0.1:" + std::to_string(refusing.port()) + "/file.zip",
        server_.url("/loop"),
        "file:///etc/hostname",  // only http and https are fetched
        "not a url",
    };
    for (const std::string& url : cases) {
        const Outcome outcome = fetch(url);
        ASSERT_TRUE(outcome.failure) << url;
        // Status 0 tells these failures apart from an error status sent by a server. It holds for
        // the redirect loop too, although that server did answer.
        EXPECT_EQ(outcome.failure->status, 0) << url;
        EXPECT_FALSE(outcome.failure->message.empty()) << url;
        EXPECT_FALSE(outcome.response) << url;
    }
}

TEST_F(HttpTransferTest, FollowsRedirectsToTheFinalBody) {
    // The first redirect names a path on the same server and the second a full URL, so both forms
    // are followed.
    server_.serveRedirect("/old/main.conf", "/moved/main.conf", 301);
    server_.serveRedirect("/moved/main.conf", server_.url("/new/main.conf"), 302);
    server_.serve("/new/main.conf", "<config ver='1025'/>");

    const Outcome outcome = fetch(server_.url("/old/main.conf"));

    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->status, 200);
    EXPECT_EQ(outcome.response->text(), "<config ver='1025'/>");
    ASSERT_FALSE(outcome.progress.empty());
    // The final body has 20 bytes; nothing from the two redirect answers may be added to the
    // count.
    EXPECT_EQ(outcome.progress.back().first, 20u);
    std::vector<std::string> paths;
    for (const auto& request : server_.requests()) paths.push_back(request.path);
    EXPECT_THAT(paths, ElementsAre("/old/main.conf", "/moved/main.conf", "/new/main.conf"));
}

TEST_F(HttpTransferTest, SendsTheRequestHeadersAndQuery) {
    server_.serve("/query", "{}");
    HttpSettings settings = HttpSettings::current();
    settings.userAgent = "vemo-test/2";
    // The settings must be in place before the transfer starts, and TearDown restores them.
    HttpSettings::set(settings);

    const Outcome outcome =
        fetch(server_.url("/query?v=25&appid=12"), {{"Cache-Control", "no-cache"}, {"X-Class", "3B"}});

    ASSERT_TRUE(outcome.response);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "v=25&appid=12");
    // The header was sent as Cache-Control; looking it up in lower case works because header names
    // ignore case.
    EXPECT_EQ(requests[0].header("cache-control"), "no-cache");
    EXPECT_EQ(requests[0].header("X-Class"), "3B");
    EXPECT_EQ(requests[0].header("User-Agent"), "vemo-test/2");
}

TEST_F(HttpTransferTest, AHeaderWithALineBreakIsRefused) {
    server_.serve("/query", "{}");
    const Outcome outcome = fetch(server_.url("/query"), {{"X-Injected", "a\r\nHost: elsewhere"}});
    ASSERT_TRUE(outcome.failure);
    // The refusal comes before anything is sent, so the server has not seen a request at all. Sent
    // as it is, the value would have become a second header line.
    EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(HttpTransferTest, CancelStopsEveryCallback) {
    // Twenty pieces 100 ms apart take about two seconds, so the transfer is still running when the
    // first progress report leads to the cancel.
    server_.serveSlow("/slow.bin", std::vector<std::string>(20, std::string(100, 's')),
                      std::chrono::milliseconds(100));
    Outcome outcome;
    transfer_ = HttpTransfer::start(HttpRequest{server_.url("/slow.bin"), {}}, recordInto(outcome));
    ASSERT_TRUE(loop().runUntil([&] { return !outcome.progress.empty(); }, kWaitMs));

    transfer_->cancel();
    // Taken after cancel and before the loop runs again. Draining then gives any report already
    // waiting in the queue its chance to arrive, and the count must not move.
    const std::size_t reportsAtCancel = outcome.progress.size();
    drainLoop();

    EXPECT_TRUE(transfer_->cancelled());
    // A cancelled transfer does not count as finished.
    EXPECT_FALSE(transfer_->finished());
    EXPECT_EQ(outcome.progress.size(), reportsAtCancel);
    EXPECT_EQ(outcome.finalCallbacks, 0);
}

TEST_F(HttpTransferTest, MayBeDestroyedInsideItsOwnCallbacks) {
    server_.serveSlow("/slow.bin", std::vector<std::string>(20, std::string(100, 's')),
                      std::chrono::milliseconds(100));
    server_.serve("/small.txt", "small");
    int progressCalls = 0;
    transfer_ = HttpTransfer::start(HttpRequest{server_.url("/slow.bin"), {}},
                                    {[&](std::uint64_t, std::uint64_t) {
                                         // Counting comes before the reset, because destroying the
                                         // transfer may also destroy this lambda and the
                                         // references it holds. For the same reason completed is
                                         // set first in the callback further down.
                                         ++progressCalls;
                                         transfer_.reset();
                                     },
                                     nullptr, nullptr});
    ASSERT_TRUE(loop().runUntil([&] { return transfer_ == nullptr; }, kWaitMs));
    // Nineteen more pieces were still to come; none of them may reach the callback of a destroyed
    // transfer.
    drainLoop();
    EXPECT_EQ(progressCalls, 1);

    bool completed = false;
    // The same inside the final callback, where the transfer is ending anyway. Callbacks that are
    // not needed may be null.
    transfer_ = HttpTransfer::start(HttpRequest{server_.url("/small.txt"), {}},
                                    {nullptr,
                                     [&](const HttpResponse&) {
                                         completed = true;
                                         transfer_.reset();
                                     },
                                     nullptr});
    ASSERT_TRUE(loop().runUntil([&] { return completed; }, kWaitMs));
    EXPECT_EQ(transfer_, nullptr);
}

TEST_F(HttpTransferTest, ATransferStillRunningIsCancelledByItsDestructor) {
    server_.serveSlow("/slow.bin", std::vector<std::string>(50, std::string(10, 's')),
                      std::chrono::milliseconds(100));
    Outcome outcome;
    transfer_ = HttpTransfer::start(HttpRequest{server_.url("/slow.bin"), {}}, recordInto(outcome));
    // The loop has not run since the start, so whatever the transfer has posted by now is still in
    // the queue when it is destroyed.
    transfer_.reset();
    drainLoop();
    EXPECT_THAT(outcome.progress, IsEmpty());
    EXPECT_EQ(outcome.finalCallbacks, 0);
}

// Adds a second server that speaks TLS with a certificate from the test data folder. The transfer,
// the saved settings and the clean-up come from the base fixture.
class HttpsTransferTest : public HttpTransferTest {
protected:
    HttpTestServer tlsServer_{HttpTestServer::Tls{VEMO_NET_TEST_DATA "/server.pem", VEMO_NET_TEST_DATA "/server.key"}};

    void useExtraCaFile(const std::string& file) {
        // Starts from the current settings, so that only the CA file changes. It has to be called
        // before fetch.
        HttpSettings settings = HttpSettings::current();
        settings.extraCaFile = file;
        HttpSettings::set(settings);
    }
};

TEST_F(HttpsTransferTest, AServerSignedByAnUnknownAuthorityIsRefused) {
    tlsServer_.serve("/secure.txt", "secret");
    const Outcome outcome = fetch(tlsServer_.url("/secure.txt"));
    ASSERT_TRUE(outcome.failure);
    // The TLS handshake fails before any HTTP answer, so there is no status to report.
    EXPECT_EQ(outcome.failure->status, 0);
    EXPECT_THAT(outcome.failure->message, HasSubstr("certificate"));
}

TEST_F(HttpsTransferTest, TheExtraCaFileIsTrusted) {
    tlsServer_.serve("/secure.txt", "secret");
    useExtraCaFile(VEMO_NET_TEST_DATA "/ca.pem");
    const Outcome outcome = fetch(tlsServer_.url("/secure.txt"));
    // The failure message is printed only if there is one, since no response may also mean a
    // timeout.
    ASSERT_TRUE(outcome.response) << (outcome.failure ? outcome.failure->message : "");
    EXPECT_EQ(outcome.response->text(), "secret");
}

TEST_F(HttpsTransferTest, AnUnreadableExtraCaFileFailsTheTransfer) {
    tlsServer_.serve("/secure.txt", "secret");
    // The transfer must fail and name the file, and not go on with the usual authorities, which
    // would hide a wrong path behind a certificate error.
    useExtraCaFile(VEMO_NET_TEST_DATA "/no-such-ca.pem");
    const Outcome outcome = fetch(tlsServer_.url("/secure.txt"));
    ASSERT_TRUE(outcome.failure);
    EXPECT_THAT(outcome.failure->message, HasSubstr("no-such-ca.pem"));
}

}  // namespace
}  // namespace platform
