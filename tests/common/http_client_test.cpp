// http_get: what the caller's buffer holds afterwards, and the request it makes, both through
// the real backend against servers on 127.0.0.1 and through the recording fake.
#include "common/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "common/state.h"
#include "platform/backends.h"
#include "platform/error.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/local_server.h"

namespace {

const std::vector<uint8_t> kEarlier = {7, 8, 9};

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class HttpGetOnTheWire : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        platform::CurlLimits limits;
        limits.connect_timeout_ms = 1000;
        limits.stall_seconds = 1;
        platform_.http = platform::make_curl_http(limits);
        platform::set_current(&platform_);
        common::reset_state();
        common::state().user_agent = "orvanepc";
    }
    void TearDown() override {
        platform::set_current(nullptr);
        common::reset_state();
    }
    platform::Platform platform_;
};

TEST_F(HttpGetOnTheWire, AddressGoesAsEscapedCp932WithTheProgramsAgent) {
    fakes::RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
    std::vector<uint8_t> answer;
    ASSERT_EQ(common::http_get(server.url("/r?RFN=山田 太郎&TC=2017/03/07 14:05:09"), answer), 2);
    EXPECT_EQ(answer, bytes("OK"));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& r = requests[0];
    // 山田 太郎 in CP932: 8E 52 93 63 20 91 BE 98 59.
    EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET /r?RFN=%8ER%93c%20%91%BE%98Y&TC=2017/03/07%2014:05:09 HTTP/1.1");
    EXPECT_NE(r.find("\r\nUser-Agent: orvanepc\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("\r\nAuthorization:Basic Tq7hXv2NpLk9RwZs4mYc8BfJd1GuQe6VoHa3KiEn5StWx0MrPy4Cz7Lb2Dgw\r\n"),
              std::string::npos)
        << r;
}

TEST_F(HttpGetOnTheWire, AnAgentGivenByTheCallerReplacesTheProgramsOwn) {
    fakes::RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nx");
    std::vector<uint8_t> answer;
    ASSERT_EQ(common::http_get(server.url("/"), answer, "launcher-agent"), 1);
    EXPECT_NE(server.requests().at(0).find("\r\nUser-Agent: launcher-agent\r\n"), std::string::npos);
}

struct WireCase {
    const char* name;
    std::string reply;  // raw reply; empty: nothing listens on the port
    int32_t count;
    std::vector<uint8_t> buffer_after;
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class HttpGetAnswers : public HttpGetOnTheWire, public ::testing::WithParamInterface<WireCase> {};

TEST_P(HttpGetAnswers, CountAndBuffer) {
    const WireCase& c = GetParam();
    std::unique_ptr<fakes::RawServer> server;
    std::string url = "http://127.0.0.1:" + std::to_string(fakes::closed_port()) + "/";
    if (!c.reply.empty()) {
        server = std::make_unique<fakes::RawServer>(c.reply);
        url = server->url("/");
    }
    std::vector<uint8_t> answer = kEarlier;
    EXPECT_EQ(common::http_get(url, answer), c.count);
    EXPECT_EQ(answer, c.buffer_after);
}

std::string big_body() {
    std::string b(40000, '\0');
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 7);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpGetAnswers,
    ::testing::Values(
        WireCase{"Refused", "", 0, kEarlier},
        WireCase{"EmptyBody", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 0, {}},
        WireCase{"CutMidway", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\nConnection: close\r\n\r\nOK,partial", 0, {}},
        WireCase{"OneByte", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nZ", 1, {'Z'}},
        WireCase{"NotFoundPage", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\nConnection: close\r\n\r\nNG", 2,
                 {'N', 'G'}},
        WireCase{"LargeBody",
                 "HTTP/1.1 200 OK\r\nContent-Length: 40000\r\nConnection: close\r\n\r\n" + big_body(), 40000,
                 bytes(big_body())}),
    [](const ::testing::TestParamInfo<WireCase>& i) { return std::string(i.param.name); });

class HttpGetWithFake : public ::testing::Test {
protected:
    void SetUp() override {
        common::reset_state();
        common::state().user_agent = "orvanepc";
    }
    void TearDown() override { common::reset_state(); }
    fakes::FakePlatform fake_;
    fakes::FakeHttp* http_ = fake_.http;
};

TEST_F(HttpGetWithFake, EmptyAddressMakesNoRequestAndKeepsTheBuffer) {
    std::vector<uint8_t> answer = kEarlier;
    http_->answer("never asked for");
    EXPECT_EQ(common::http_get("", answer), 0);
    EXPECT_EQ(answer, kEarlier);
    EXPECT_TRUE(http_->requests.empty());
}

TEST_F(HttpGetWithFake, HandsTheFacilityCp932AndTheFixedHeaderLine) {
    std::vector<uint8_t> answer;
    http_->answer("OK");
    common::http_get("https://h/p?RGN=ページを表示", answer);
    ASSERT_EQ(http_->requests.size(), 1u);
    EXPECT_EQ(http_->requests[0].url, "https://h/p?RGN=\x83\x79\x81\x5b\x83\x57\x82\xf0\x95\x5c\x8e\xa6");
    EXPECT_EQ(http_->requests[0].user_agent, "orvanepc");
    EXPECT_EQ(http_->requests[0].header_line,
              "Authorization:Basic Tq7hXv2NpLk9RwZs4mYc8BfJd1GuQe6VoHa3KiEn5StWx0MrPy4Cz7Lb2Dgw\r\n");
}

TEST_F(HttpGetWithFake, BrokenAnswerEmptiesTheBufferEvenWithBytesReceived) {
    std::vector<uint8_t> answer = kEarlier;
    http_->broken("OK,half");
    EXPECT_EQ(common::http_get("http://h/", answer), 0);
    EXPECT_TRUE(answer.empty());
}

TEST_F(HttpGetWithFake, FailureOfTheFacilityPassesToTheCaller) {
    std::vector<uint8_t> answer = kEarlier;
    http_->fails();
    EXPECT_THROW(common::http_get("http://h/", answer), platform::Error);
    EXPECT_EQ(answer, kEarlier);
}

}  // namespace
