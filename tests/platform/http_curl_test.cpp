// The curl backend against real servers on 127.0.0.1: what goes on the wire and how each
// kind of answer, break-off and dead server comes back.
#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "platform/backends.h"
#include "support/local_server.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kHeader =
    "Authorization:Basic Tq7hXv2NpLk9RwZs4mYc8BfJd1GuQe6VoHa3KiEn5StWx0MrPy4Cz7Lb2Dgw\r\n";

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

class CurlHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A proxy from the environment must not take requests to our own servers.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        limits.connect_timeout_ms = 1000;
        limits.stall_seconds = 1;
    }
    platform::HttpAnswer get(const std::string& url) {
        return platform::make_curl_http(limits)->get(url, "orvanepc", kHeader);
    }
    platform::CurlLimits limits;
};

TEST_F(CurlHttpTest, RequestCarriesExactAgentHeaderAndAddressOnTheWire) {
    fakes::RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
    // CP932 for 山田 is 8E 52 93 63: the lead bytes are escaped, the ASCII trail bytes are not.
    const std::string query = "?RFN=YAMADA TARO&N=\x8E\x52\x93\x63&P=%41&T=a\tb";
    auto a = get(server.url("/api/grade/result") + query);
    ASSERT_TRUE(a.complete);
    EXPECT_EQ(a.body, "OK");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& r = requests[0];
    EXPECT_EQ(r.substr(0, r.find("\r\n")),
              "GET /api/grade/result?RFN=YAMADA%20TARO&N=%8ER%93c&P=%41&T=a%09b HTTP/1.1");
    EXPECT_NE(r.find("\r\nUser-Agent: orvanepc\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("\r\n" + kHeader), std::string::npos) << r;
    EXPECT_EQ(r.find("Authorization:", r.find("Authorization:") + 1), std::string::npos) << r;
    EXPECT_EQ(r.find("Accept-Encoding"), std::string::npos) << r;
}

TEST_F(CurlHttpTest, BodyComesBackAsSentWhateverTheStatusAndEncoding) {
    const std::string binary("\x00\x1f\x8b\xff\r\nend", 8);
    fakes::LocalServer server;
    server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html>not here</html>", "text/html");
    });
    server->Get("/gz", [&](const httplib::Request&, httplib::Response& res) {
        // Declared as gzip but not: a decoding client would fail or alter it.
        res.set_header("Content-Encoding", "gzip");
        res.set_content(binary, "application/octet-stream");
    });
    server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
        std::string body(40000, 'x');
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
        res.set_content(body, "text/plain");
    });
    server->Get("/empty", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "text/plain");
    });
    server.start();

    auto missing = get(server.url("/missing"));
    EXPECT_TRUE(missing.reached_read);
    EXPECT_TRUE(missing.complete);
    EXPECT_EQ(missing.body, "<html>not here</html>");
    EXPECT_EQ(missing.status, 404);

    auto gz = get(server.url("/gz"));
    EXPECT_TRUE(gz.complete);
    EXPECT_EQ(gz.body, binary);

    auto big = get(server.url("/big"));
    EXPECT_TRUE(big.complete);
    ASSERT_EQ(big.body.size(), 40000u);
    EXPECT_EQ(big.body[39999], static_cast<char>('a' + 39999 % 26));

    auto empty = get(server.url("/empty"));
    EXPECT_TRUE(empty.reached_read);
    EXPECT_TRUE(empty.complete);
    EXPECT_EQ(empty.body, "");
    EXPECT_EQ(empty.status, 200);
}

TEST_F(CurlHttpTest, RedirectIsFollowedWithAgentAndHeader) {
    fakes::LocalServer server;
    std::string agent, auth;
    server->Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
    server->Get("/new", [&](const httplib::Request& req, httplib::Response& res) {
        agent = req.get_header_value("User-Agent");
        auth = req.get_header_value("Authorization");
        res.set_content("moved here", "text/plain");
    });
    server.start();

    auto a = get(server.url("/old"));
    EXPECT_TRUE(a.reached_read);
    EXPECT_TRUE(a.complete);
    EXPECT_EQ(a.body, "moved here");
    EXPECT_EQ(a.status, 200);  // the answer's own, not the redirect's
    EXPECT_EQ(agent, "orvanepc");
    EXPECT_EQ(auth, "Basic Tq7hXv2NpLk9RwZs4mYc8BfJd1GuQe6VoHa3KiEn5StWx0MrPy4Cz7Lb2Dgw");
}

// What an HTTPS request carries (the candidate's details in its address) and the answer that
// ends an upload never cross the network in the clear: an HTTPS request is followed only to
// HTTPS, for every kind of request. A plain one was never protected and may go to either.
TEST_F(CurlHttpTest, AnHttpsRequestIsNeverRedirectedToPlainHttp) {
    fakes::SelfSignedCert cert;
    limits.ca_file = cert.cert;
    int plain_hits = 0, secure_hits = 0;
    fakes::LocalServer plain;
    plain->Get("/target", [&](const httplib::Request&, httplib::Response& res) {
        ++plain_hits;
        res.set_content("in the clear", "text/plain");
    });
    fakes::LocalServer secure(std::make_unique<httplib::SSLServer>(cert.cert.c_str(), cert.key.c_str()));
    secure->Get("/target", [&](const httplib::Request&, httplib::Response& res) {
        ++secure_hits;
        res.set_content("protected", "text/plain");
    });
    // Each server sends /to-http and /to-https on to the other's or its own target.
    for (fakes::LocalServer* from : {&plain, &secure}) {
        (*from)->Get("/to-http", [&](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(plain.url("/target"), 301);
        });
        (*from)->Get("/to-https", [&](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(secure.url("/target", "https"), 302);
        });
    }
    plain.start();
    secure.start();

    struct Case {
        const char* name;
        std::string url;
        bool followed;
        const char* body;
    } cases[] = {
        {"https to http", secure.url("/to-http", "https"), false, ""},
        {"https to https", secure.url("/to-https", "https"), true, "protected"},
        {"http to https", plain.url("/to-https"), true, "protected"},
        {"http to http", plain.url("/to-http"), true, "in the clear"},
    };
    const std::pair<const char*, bool> calls[] = {{"get", false}, {"get_keeping_https", true}};
    for (const auto& [call, keeping] : calls) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(call) + ": " + c.name);
            plain_hits = secure_hits = 0;
            auto http = platform::make_curl_http(limits);
            const platform::HttpAnswer a =
                keeping ? http->get_keeping_https(c.url, "orvanepc", kHeader) : http->get(c.url, "orvanepc", kHeader);
            // A refused redirect is a failure like an unreachable server: no answer, no status.
            EXPECT_EQ(a.reached_read, c.followed);
            EXPECT_EQ(a.complete, c.followed);
            EXPECT_EQ(a.body, c.body);
            EXPECT_EQ(a.status, c.followed ? 200 : 0);
            EXPECT_EQ(plain_hits + secure_hits, c.followed ? 1 : 0) << "the plain server was never asked";
        }
    }
}

TEST_F(CurlHttpTest, RedirectToADeadServerIsNoAnswer) {
    // The redirect's own headers arrived, but no answer did: the caller's buffer must stay.
    const int dead = fakes::closed_port();
    fakes::RawServer server("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(dead) +
                            "/x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    auto a = get(server.url("/old"));
    EXPECT_FALSE(a.reached_read);
    EXPECT_FALSE(a.complete);
    EXPECT_EQ(a.status, 0);
}

// A 3xx without "Location" leads nowhere: it is the answer itself, with its status and body.
TEST_F(CurlHttpTest, ARedirectWithoutLocationIsTheAnswerItself) {
    for (const char* status : {"301 Moved Permanently", "302 Found", "303 See Other", "307 Temporary Redirect"}) {
        SCOPED_TRACE(status);
        fakes::RawServer server(std::string("HTTP/1.1 ") + status +
                                "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved");
        auto a = get(server.url("/old"));
        EXPECT_TRUE(a.reached_read);
        EXPECT_TRUE(a.complete);
        EXPECT_EQ(a.body, "moved");
        EXPECT_EQ(a.status, std::stol(status));
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(CurlHttpTest, RefusedConnectionFailsAtOnce) {
    const auto start = Clock::now();
    auto a = get("http://127.0.0.1:" + std::to_string(fakes::closed_port()) + "/");
    EXPECT_LT(seconds_since(start), 0.9);
    EXPECT_FALSE(a.reached_read);
    EXPECT_FALSE(a.complete);
    EXPECT_EQ(a.body, "");
}

struct BrokenCase {
    const char* name;
    std::string reply;
    bool hold;  // the server keeps the connection open and silent
    bool reached_read;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class CurlBrokenTest : public CurlHttpTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(CurlBrokenTest, IsNotACompleteAnswer) {
    const BrokenCase& c = GetParam();
    fakes::RawServer server(c.reply, c.hold);
    const auto start = Clock::now();
    auto a = get(server.url("/x"));
    // The stall limit is 1 s; without it the call would wait as long as the server does.
    EXPECT_LT(seconds_since(start), 3.0);
    EXPECT_EQ(a.reached_read, c.reached_read);
    EXPECT_FALSE(a.complete);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurlBrokenTest,
    ::testing::Values(
        BrokenCase{"CutAfterSomeBytes", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", false, true},
        BrokenCase{"ChunkedWithoutLastChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n",
                   false, true},
        BrokenCase{"StallsMidBody", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", true, true},
        BrokenCase{"StallsBeforeHeaders", "", true, false},
        BrokenCase{"ClosesWithoutAnswer", "", false, false}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

TEST_F(CurlHttpTest, ConnectTimeoutEndsAConnectThatGetsNoReply) {
    // A listener with a full accept queue drops further handshakes, as a dead host would.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(f);
    }
    // Full once more connections wait than the backlog allows: for a listener, TCP_INFO
    // gives the waiting ones as tcpi_unacked and the backlog as tcpi_sacked.
    const auto full = [&] {
        tcp_info info{};
        socklen_t size = sizeof info;
        return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_unacked > info.tcpi_sacked;
    };
    for (const auto until = Clock::now() + std::chrono::seconds(10); !full() && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(full()) << "the accept queue did not fill";

    limits.connect_timeout_ms = 500;
    limits.stall_seconds = 30;
    limits.total_timeout_ms = 20000;  // what would end it without the connect limit
    const auto start = Clock::now();
    auto a = get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    const double took = seconds_since(start);
    for (int f : fillers) ::close(f);
    ::close(fd);
    EXPECT_FALSE(a.reached_read);
    EXPECT_FALSE(a.complete);
    // The connect limit ended it: not well before its time (curl's timers may fire a
    // moment early), and long before the deadline.
    EXPECT_GE(took, 0.4);
    EXPECT_LT(took, 10.0);
}

TEST_F(CurlHttpTest, AServerThatKeepsTricklingIsCutOffAtTheOverallDeadline) {
    // A byte every 200 ms never trips the stall limit; only the deadline ends it.
    fakes::StreamingServer server("x", std::chrono::milliseconds(200));
    limits.total_timeout_ms = 1500;
    const auto start = Clock::now();
    auto a = get(server.url("/api/grade/result"));
    const double took = seconds_since(start);
    EXPECT_TRUE(a.reached_read);
    EXPECT_FALSE(a.complete);
    EXPECT_GE(took, 1.4);
    EXPECT_LT(took, 30.0);
}

TEST_F(CurlHttpTest, AnAnswerWithoutEndFailsAtTheSizeLimitWithoutGrowingFurther) {
    fakes::StreamingServer server(std::string(64 * 1024, 'y'), std::chrono::milliseconds(0));
    limits = platform::CurlLimits{};  // the shipped limits
    auto a = get(server.url("/endless"));
    EXPECT_TRUE(a.reached_read);
    EXPECT_FALSE(a.complete);
    EXPECT_LE(a.body.size(), 1024u * 1024u);
    // Reading stopped: what the server got out is the limit and what the sockets buffer.
    EXPECT_LT(server.bytes_sent(), 64ll * 1024 * 1024);
}

TEST_F(CurlHttpTest, AnAnswerOfOneMebibyteIsWholeAndOneByteMoreFails) {
    const std::string limit(1024 * 1024, 'z');
    fakes::LocalServer server;
    server->Get("/exact", [&](const httplib::Request&, httplib::Response& res) { res.set_content(limit, "text/plain"); });
    server->Get("/declared", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(limit + "!", "text/plain");
    });
    server->Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset > limit.size()) {
                sink.done();
                return true;
            }
            const std::string part = offset < limit.size() ? limit.substr(offset, 65536) : "!";
            return sink.write(part.data(), part.size());
        });
    });
    server.start();
    limits = platform::CurlLimits{};  // the shipped limits

    auto exact = get(server.url("/exact"));
    EXPECT_TRUE(exact.complete);
    EXPECT_EQ(exact.body.size(), limit.size());
    for (const char* path : {"/declared", "/chunked"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(get(server.url(path)).complete);
    }
}

// Sets the certificate variables for one case and puts back what the run had.
class CertificateEnvironment {
public:
    CertificateEnvironment() {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~CertificateEnvironment() {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else ::unsetenv(kNames[i]);
        }
    }
    void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
    static constexpr const char* kNames[] = {"CURL_CA_BUNDLE", "SSL_CERT_FILE", "SSL_CERT_DIR"};

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(CurlHttpTest, APrivateCaNamedInTheUsualVariablesIsTrustedAndOnlyThen) {
    fakes::TestCa centre;
    fakes::TestCa stranger;  // another authority, which did not sign the server's certificate
    fakes::LocalServer server(std::make_unique<httplib::SSLServer>(centre.cert.c_str(), centre.key.c_str()));
    server->Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    server.start();

    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> variables;
        bool trusted;
    } cases[] = {
        {"nothing named", {}, false},
        {"CURL_CA_BUNDLE", {{"CURL_CA_BUNDLE", centre.ca_cert}}, true},
        {"SSL_CERT_FILE", {{"SSL_CERT_FILE", centre.ca_cert}}, true},
        {"SSL_CERT_DIR", {{"SSL_CERT_DIR", centre.ca_folder}}, true},
        {"CURL_CA_BUNDLE before SSL_CERT_FILE",
         {{"CURL_CA_BUNDLE", stranger.ca_cert}, {"SSL_CERT_FILE", centre.ca_cert}},
         false},
        {"another authority", {{"CURL_CA_BUNDLE", stranger.ca_cert}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CertificateEnvironment env;
        for (const auto& [name, value] : c.variables) env.set(name, value);
        auto a = get(server.url("/secure", "https"));
        EXPECT_EQ(a.complete, c.trusted);
        EXPECT_EQ(a.body, c.trusted ? "secret" : "");
    }
}

// A certificate from an authority the client trusts, but for another host than the one
// asked for, is refused like one from a stranger: anyone with any certificate of that
// authority could otherwise stand in for the centre.
TEST_F(CurlHttpTest, ACertificateForAnotherHostIsRefused) {
    struct Case {
        const char* name;
        std::string names;  // the certificate's subject alternative names
        bool trusted;
    } cases[] = {
        {"the address asked for", "IP:127.0.0.1", true},
        {"another address", "IP:127.0.0.2", false},
        {"a host name", "DNS:centre.example", false},
        {"localhost", "DNS:localhost", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::TestCa centre(c.names);
        fakes::LocalServer server(std::make_unique<httplib::SSLServer>(centre.cert.c_str(), centre.key.c_str()));
        server->Get("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret", "text/plain");
        });
        server.start();
        limits.ca_file = centre.ca_cert;
        // The answers and the programs downloaded alike.
        const auto http = platform::make_curl_http(limits);
        for (const auto& a : {http->get(server.url("/secure", "https"), "orvanepc", kHeader),
                              http->get_keeping_https(server.url("/secure", "https"), "orvanepc", kHeader)}) {
            EXPECT_EQ(a.reached_read, c.trusted);
            EXPECT_EQ(a.complete, c.trusted);
            EXPECT_EQ(a.body, c.trusted ? "secret" : "");
        }
    }
}

TEST_F(CurlHttpTest, HttpsWorksWithATrustedCertificateAndFailsWithAnUntrustedOne) {
    fakes::SelfSignedCert cert;
    fakes::LocalServer server(std::make_unique<httplib::SSLServer>(cert.cert.c_str(), cert.key.c_str()));
    server->Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    server.start();

    limits.ca_file = cert.cert;
    auto trusted = get(server.url("/secure", "https"));
    EXPECT_TRUE(trusted.reached_read);
    EXPECT_TRUE(trusted.complete);
    EXPECT_EQ(trusted.body, "secret");

    limits.ca_file.clear();  // the system's store does not know this certificate
    auto untrusted = get(server.url("/secure", "https"));
    EXPECT_FALSE(untrusted.reached_read);
    EXPECT_FALSE(untrusted.complete);
    EXPECT_EQ(untrusted.body, "");
}

}  // namespace
