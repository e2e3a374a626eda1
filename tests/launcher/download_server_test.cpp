// A download row against a server on 127.0.0.1, through the real HTTP backend and the real
// start of a process: the program the server sends runs; an error page, an empty or broken
// answer and a redirect from HTTPS to plain HTTP store and start nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "launcher_fixture.h"
#include "platform/backends.h"
#include "support/local_server.h"

namespace {

using launcher_test::LauncherTest;
namespace fs = std::filesystem;

const char* const kNoConnection = "試験サーバの接続に失敗しました。インターネット環境の確認をお願いいたします。";

// Leaves a note beside itself once it runs.
const char* const kProgram = "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran.txt\"\n";
const char* const kErrorPage = "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>";

bool wait_for(const std::string& path) {
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

class DownloadServer : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        platform::CurlLimits limits;
        limits.connect_timeout_ms = 1000;
        limits.stall_seconds = 1;
        fp.platform.http = platform::make_curl_http(limits);
        auto process = std::make_unique<fakes::RealProcess>();
        process_ = process.get();
        fp.platform.process = std::move(process);

        server_->Get("/files/solvetta.doc", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> g(mutex_);
                agent_ = req.get_header_value("User-Agent");
                authorization_ = req.get_header_value("Authorization");
            }
            res.set_content(kProgram, "application/octet-stream");
        });
        server_->Get("/files/keyvane.doc", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content(kErrorPage, "text/html");
        });
        // Any other document: 404 with an empty body.
        server_.start();
    }

    bool sign_in_as(const std::string& kind, const std::string& url) {
        fp.settings->set("server", "url", url);
        auto& w = signed_in_window();
        w.test_definition_line = "TEST TYPE = " + kind + ",試験実施日時 = 2016/12/26 15:30,試験名 = Ledgrin";
        fill("A123", "secret");
        modal_seen.clear();
        return click_sign_in();
    }

    std::string folder() { return launcher::state().program_path; }

    fakes::LocalServer server_;
    fakes::RealProcess* process_ = nullptr;
    std::mutex mutex_;
    std::string agent_, authorization_;
};

TEST_F(DownloadServer, TheProgramSentRunsFromTheProgramFolder) {
    EXPECT_TRUE(sign_in_as("1", server_.url("/files/")));
    EXPECT_EQ(process_->starts, std::vector<std::string>{folder() + "solvetta.exe"});
    EXPECT_EQ(process_->ends, 1);
    EXPECT_TRUE(wait_for(folder() + "ran.txt"));
    std::lock_guard<std::mutex> g(mutex_);
    EXPECT_EQ(agent_, "orvanepc");
    EXPECT_EQ(authorization_, "Basic Tq7hXv2NpLk9RwZs4mYc8BfJd1GuQe6VoHa3KiEn5StWx0MrPy4Cz7Lb2Dgw");
}

TEST_F(DownloadServer, AnErrorPageIsNotStoredAsTheProgram) {
    EXPECT_FALSE(sign_in_as("10", server_.url("/files/")));
    EXPECT_FALSE(fs::exists(folder() + "keyvane.exe"));
    EXPECT_TRUE(process_->starts.empty());
    EXPECT_EQ(modal_seen.back(), std::string("failure ") + kNoConnection);
    EXPECT_EQ(process_->ends, 0);
    EXPECT_TRUE(sign_in_enabled());
}

// The program comes over HTTPS; a redirect that would fetch it over plain HTTP, where it
// could be swapped on the way, is not followed. One within HTTPS is.
TEST_F(DownloadServer, ARedirectFromHttpsToHttpIsRefused) {
    fakes::SelfSignedCert cert;
    platform::CurlLimits limits;
    limits.connect_timeout_ms = 1000;
    limits.stall_seconds = 1;
    limits.ca_file = cert.cert;
    fp.platform.http = platform::make_curl_http(limits);
    fakes::LocalServer secure(std::make_unique<httplib::SSLServer>(cert.cert.c_str(), cert.key.c_str()));
    const std::string plain_program = server_.url("/files/solvetta.doc");
    secure->Get("/down/solvetta.doc", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain_program);
    });
    secure->Get("/moved/solvetta.doc", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(secure.url("/kept/solvetta.doc", "https"));
    });
    secure->Get("/kept/solvetta.doc", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kProgram, "application/octet-stream");
    });
    secure.start();

    EXPECT_FALSE(sign_in_as("1", secure.url("/down/", "https")));
    EXPECT_EQ(modal_seen.back(), std::string("failure ") + kNoConnection);
    EXPECT_FALSE(fs::exists(folder() + "solvetta.exe"));
    EXPECT_TRUE(process_->starts.empty());
    {
        std::lock_guard<std::mutex> g(mutex_);
        EXPECT_EQ(agent_, "") << "the plain server was asked";
    }

    launcher::unload_all_forms();
    EXPECT_TRUE(sign_in_as("1", secure.url("/moved/", "https")));
    EXPECT_EQ(process_->starts, std::vector<std::string>{folder() + "solvetta.exe"});
    EXPECT_TRUE(wait_for(folder() + "ran.txt"));
}

TEST_F(DownloadServer, AnEmptyOrBrokenAnswerStoresAndStartsNothing) {
    // The body stops after 20 of the 4000 bytes announced.
    fakes::RawServer broken(
        "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\nConnection: close\r\n\r\n#!/bin/sh\necho ran >");
    struct Case {
        const char* what;
        std::string url;
    } cases[] = {
        {"404 without a body", server_.url("/files/")},
        {"transfer broke off", broken.url("/files/")},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(fakes::closed_port()) + "/files/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launcher::unload_all_forms();
        EXPECT_FALSE(sign_in_as("9", c.url));
        EXPECT_EQ(modal_seen.back(), std::string("failure ") + kNoConnection);
        EXPECT_FALSE(fs::exists(folder() + "mailora.exe"));
        EXPECT_TRUE(process_->starts.empty());
        EXPECT_TRUE(sign_in_enabled());
    }
}

}  // namespace
