// The HTTPS session against a local server on 127.0.0.1 (no test reaches the outside service).
#include "https_test_server.h"

#include "tablebase/lichess_cache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Starts a local HTTPS server with a chosen certificate, points a session at it and compares the
// body that comes back, where an empty string stands for a failed request. The certificates are
// made once for the suite and shared through a static pointer, while server and session are local
// to a test, so the connection and request counts begin afresh. The server has to run before
// Configure, which takes its host and the authority file to trust. The path given to Get selects
// how the server behaves: keep the connection, close it, cut a body or answer late.
class LiChessHttpThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pCertificates = new TTestCertificates(); }
    static void TearDownTestSuite()
    {
        delete s_pCertificates;
        s_pCertificates = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the
    // certificate files without asking again.
    void SetUp() override { ASSERT_TRUE(s_pCertificates->IsMade()) << "the openssl program could not make the certificates"; }

    static std::string Get(TChessboard::CLiChess& session, const char* path)
    {
        // The start value is not empty, so a string the session never touched cannot pass for the
        // empty result of a failed request.
        std::string out = "not asked";
        return session.GetHTMLPage(out, path);
    }

    static TTestCertificates* s_pCertificates;
};

TTestCertificates* LiChessHttpThreads::s_pCertificates = nullptr;

} // namespace

TEST_F(LiChessHttpThreads, KeepsItsConnectionAndMakesANewOneAfterTheServerClosedIt)
{
    THttpsTestServer server(s_pCertificates->File("leaf.pem"), s_pCertificates->File("leaf.key"));
    ASSERT_GT(server.Port(), 0);
    TChessboard::CLiChess session;
    session.Configure(server.Host(), s_pCertificates->File("ca.pem"));
    EXPECT_EQ(Get(session, "keepalive"), "ok");
    EXPECT_EQ(Get(session, "keepalive"), "ok");
    EXPECT_EQ(session.GetConnectionCount(), 1u);
    EXPECT_EQ(Get(session, "close"), "closed");
    EXPECT_EQ(Get(session, "keepalive"), "ok");
    // The first connection carried three requests, the last of them answered with a close; the
    // fourth request had to open the second one.
    EXPECT_EQ(session.GetConnectionCount(), 2u);
    // The server saw the same two connections.
    EXPECT_EQ(Get(session, "connections"), "2");
    // Five calls of Get make five requests; the new connection in between adds none to this count.
    EXPECT_EQ(session.GetRequestCount(), 5u);
}

TEST_F(LiChessHttpThreads, ReadsChunkedAndLengthBodiesAndGivesNothingForABadOne)
{
    THttpsTestServer server(s_pCertificates->File("leaf.pem"), s_pCertificates->File("leaf.key"));
    ASSERT_GT(server.Port(), 0);
    TChessboard::CLiChess session;
    session.Configure(server.Host(), s_pCertificates->File("ca.pem"));
    EXPECT_EQ(Get(session, "chunked"), "hello chunked world");
    EXPECT_EQ(Get(session, "cut"), "");     // 10 of 100 bytes, then closed
    EXPECT_EQ(Get(session, "big"), "");     // above the bound of an answer
    EXPECT_EQ(Get(session, "missing"), ""); // status 404
    // The session must stay usable after three failures: leftovers of the cut or the oversized
    // body must not be read as the start of this answer.
    EXPECT_EQ(Get(session, "keepalive"), "ok");
}

TEST_F(LiChessHttpThreads, GivesUpAtItsTimeOut)
{
    THttpsTestServer server(s_pCertificates->File("leaf.pem"), s_pCertificates->File("leaf.key"));
    ASSERT_GT(server.Port(), 0);
    TChessboard::CLiChess session;
    session.Configure(server.Host(), s_pCertificates->File("ca.pem"));
    session.SetTimeouts(2000, 300);
    EXPECT_EQ(Get(session, "slow"), ""); // the server answers only after 3 s
    // The same session gets a longer limit, above the 3 s of the slow answer, and must recover
    // from the request it gave up.
    session.SetTimeouts(2000, 10000);
    EXPECT_EQ(Get(session, "keepalive"), "ok");
}

TEST_F(LiChessHttpThreads, RefusesServersItMustNotTrust)
{
    // A self-signed certificate for the right address.
    {
        THttpsTestServer server(s_pCertificates->File("other.pem"), s_pCertificates->File("other.key"));
        ASSERT_GT(server.Port(), 0);
        TChessboard::CLiChess session;
        session.Configure(server.Host(), s_pCertificates->File("ca.pem"));
        EXPECT_EQ(Get(session, "keepalive"), "");
        // Nor does the system's store know it.
        session.Configure(server.Host());
        EXPECT_EQ(Get(session, "keepalive"), "");
    }
    // A trusted authority's certificate for another host name.
    {
        THttpsTestServer server(s_pCertificates->File("wrong.pem"), s_pCertificates->File("wrong.key"));
        ASSERT_GT(server.Port(), 0);
        TChessboard::CLiChess session;
        session.Configure(server.Host(), s_pCertificates->File("ca.pem"));
        // This certificate is checked against the same ca.pem that makes leaf.pem acceptable, so
        // the host name has to be what fails.
        EXPECT_EQ(Get(session, "keepalive"), "");
    }
    // The authority's own server: trusted only through the file the test names.
    THttpsTestServer server(s_pCertificates->File("leaf.pem"), s_pCertificates->File("leaf.key"));
    TChessboard::CLiChess session;
    session.Configure(server.Host());
    EXPECT_EQ(Get(session, "keepalive"), "");
    // A refusal does not stick to the session: configured again with the authority file, it
    // accepts the server it has just refused.
    session.Configure(server.Host(), s_pCertificates->File("ca.pem"));
    EXPECT_EQ(Get(session, "keepalive"), "ok");
}

TEST_F(LiChessHttpThreads, NoServerAndHostsItMayNotAsk)
{
    TChessboard::CLiChess session;
    // Nothing listens there: a clean failure.
    session.Configure("127.0.0.1:1", s_pCertificates->File("ca.pem"));
    // True although nothing listens: it tells that a usable host is set, not that a connection is
    // open. For the malformed hosts below it is false.
    EXPECT_TRUE(session.HasConnection());
    EXPECT_EQ(Get(session, "keepalive"), "");
    // The tests never reach the outside: another host is refused before any traffic.
    session.Configure(DEFAULT_LICHESS_HOST);
    EXPECT_EQ(Get(session, "keepalive"), "");
    EXPECT_EQ(session.GetConnectionCount(), 0u);
    // A setting that names more than a server is no host at all.
    for (const char* host : {"", "https://tablebase.lichess.ovh", "host/path", "user@host", "host:0", "host:65536", "host:",
                             "-host", "a b"}) {
        // The port has to lie in 1 to 65535, so 0, 65536 and an empty port after the colon fail;
        // 65536 would wrap to 0 in 16 bits.
        EXPECT_FALSE(IsValidLiChessHost(host)) << host;
        session.Configure(host);
        EXPECT_FALSE(session.HasConnection()) << host;
    }
    for (const char* host : {"tablebase.lichess.ovh", "127.0.0.1:8443", "localhost"})
        EXPECT_TRUE(IsValidLiChessHost(host)) << host;
}

TEST_F(LiChessHttpThreads, RequestsFromManyThreadsNeverShareTheConnection)
{
    THttpsTestServer server(s_pCertificates->File("leaf.pem"), s_pCertificates->File("leaf.key"));
    ASSERT_GT(server.Port(), 0);
    TChessboard::CLiChess session;
    session.Configure(server.Host(), s_pCertificates->File("ca.pem"));
    std::vector<std::string> bodies(8);
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start, so its elements stay in place and no
    // two threads write the same one. The index is captured by value because the loop goes on
    // changing it.
    for (size_t i = 0; i < bodies.size(); ++i)
        threads.emplace_back([&, i] { session.GetHTMLPage(bodies[i], i % 2 ? "chunked" : "keepalive"); });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(bodies[i], i % 2 ? "hello chunked world" : "ok");
    // Eight requests over one connection: they have to take turns, and the alternating bodies
    // would show an answer that went to the wrong thread.
    EXPECT_EQ(session.GetConnectionCount(), 1u);
}
