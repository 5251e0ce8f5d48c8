#pragma once
// One HTTP POST, bounded in time and size: the score exchange's transport.
//
// Only http and https are spoken, redirects are not followed, certificates are checked.
// Each call uses its own connection handle, so calls from several threads at once are
// safe.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct HttpPostResult {
  long Status = 0;        // the HTTP status that arrived; 0 when none did
  std::string Body;       // what arrived of the answer's body (at most maxBytes)
  bool Complete = false;  // the transfer ended without any fault: the whole body is here
  std::string Error;      // why it did not; empty when Complete
};

// Prepares the HTTP library once for the whole program. Safe to call again and from
// several threads; HttpPost calls it itself.
void InitHttp();

// POSTs `body` to `url` with explicit Content-Type and Content-Length headers. The
// connection must be made within connectTimeoutMs and the whole exchange end within
// totalTimeoutMs. An answer longer than maxBytes is cut off and reported as an error
// ("answer larger than N bytes").
HttpPostResult HttpPost(const std::string& url, std::string_view body, const std::string& contentType,
                        const std::string& userAgent, long connectTimeoutMs, long totalTimeoutMs,
                        std::size_t maxBytes);

}  // namespace platform
