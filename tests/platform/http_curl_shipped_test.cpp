// The limits the curl backend ships with, as the program makes it (make_curl_http() without
// limits, as the real platform does), which the other tests shorten. Waiting out a two-minute
// deadline in a test would cost two minutes a run, so this program watches what the backend
// tells curl instead: it defines curl_easy_setopt, which the backend, linked in statically,
// reaches before libcurl's own; it notes each option and passes it on unchanged, so the
// request itself runs as it would in the program.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <map>
#include <mutex>

#include "platform/backends.h"
#include "support/local_server.h"

namespace {

std::mutex options_lock;
std::map<CURLoption, long long> numbers;  // the last value of each number option set

}  // namespace

extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    using Real = CURLcode(CURL*, CURLoption, ...);
    static auto* real = reinterpret_cast<Real*>(::dlsym(RTLD_NEXT, "curl_easy_setopt"));
    va_list args;
    va_start(args, option);
    CURLcode rc;
    // An option's number tells the kind of its value.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long value = va_arg(args, long);
        {
            const std::lock_guard<std::mutex> hold(options_lock);
            numbers[option] = value;
        }
        rc = real(curl, option, value);
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        const curl_off_t value = va_arg(args, curl_off_t);
        {
            const std::lock_guard<std::mutex> hold(options_lock);
            numbers[option] = value;
        }
        rc = real(curl, option, value);
    } else {
        rc = real(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

namespace {

// The number options of one request made by the backend as shipped.
std::map<CURLoption, long long> options_of_a_shipped_request() {
    {
        const std::lock_guard<std::mutex> hold(options_lock);
        numbers.clear();
    }
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
    fakes::RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
    const platform::HttpAnswer a = platform::make_curl_http()->get(server.url("/"), "orvanepc", "");
    EXPECT_TRUE(a.complete);
    EXPECT_EQ(a.body, "OK");
    const std::lock_guard<std::mutex> hold(options_lock);
    return numbers;
}

// The limits the README promises: a request ends after at most 120 s, and an answer over
// 1 MiB is a failure; certificates are verified, the host name included.
TEST(ShippedHttpLimits, AsTheReadmePromises) {
    const auto options = options_of_a_shipped_request();
    struct Case {
        const char* name;
        CURLoption option;
        long long value;
    } cases[] = {
        {"the whole request's deadline, in ms", CURLOPT_TIMEOUT_MS, 120000},
        {"the largest answer, in bytes", CURLOPT_MAXFILESIZE_LARGE, 1024 * 1024},
        {"the certificate verified", CURLOPT_SSL_VERIFYPEER, 1},
        {"the host name verified", CURLOPT_SSL_VERIFYHOST, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = options.find(c.option);
        ASSERT_TRUE(it != options.end()) << "not set";
        EXPECT_EQ(it->second, c.value);
    }
    // No deadline in seconds beside it that could end the request otherwise.
    const auto seconds = options.find(CURLOPT_TIMEOUT);
    EXPECT_TRUE(seconds == options.end() || seconds->second == 0);
}

}  // namespace
