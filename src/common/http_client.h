#pragma once
// The one network operation of both programs: a blocking GET whose answer is the body's bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace common {

// The fixed credential line that goes with every request, line end included.
inline const char* const kAuthorizationHeader =
    "Authorization:Basic Tq7hXv2NpLk9RwZs4mYc8BfJd1GuQe6VoHa3KiEn5StWx0MrPy4Cz7Lb2Dgw\r\n";

// GET of url (UTF-8; sent as CP932) with the given user agent. Returns the number of body
// bytes, and then answer holds exactly those bytes. 0 means nothing was received: answer is
// left as it was when no request was made (empty url) or no answer came, and emptied when an
// answer came but its body was empty or broke off. The HTTP status is not looked at.
int32_t http_get(const std::string& url, std::vector<uint8_t>& answer, const std::string& user_agent);
// The same for a program file that is run afterwards: its redirects never take an HTTPS
// request to plain HTTP, and status receives the answer's HTTP status (0 when none came)
// for the caller to judge.
int32_t http_get_program(const std::string& url, std::vector<uint8_t>& answer, const std::string& user_agent,
                         long& status);
// The same with the program's own agent, state().user_agent.
int32_t http_get(const std::string& url, std::vector<uint8_t>& answer);

}  // namespace common
