/*
 * Sends one POST through libcurl's easy interface and collects the answer into a size-capped
 * string. HttpPost makes sure the library is initialised, holds the handle and the header list in
 * unique_ptrs so both are freed on every return, points curl at a Sink that appends to the
 * result's Body, runs the transfer, and turns the curl code, the overflow flag and curl's error
 * buffer into the Error text. The status is read even when the transfer fails.
 */
#include "platform/HttpPost.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform {
namespace {

struct Sink {
  std::string* Body = nullptr;
  std::size_t MaxBytes = 0;
  bool Overflow = false;
};

// Keeps at most MaxBytes; a longer answer stops the transfer (curl fails with a write
// error, told apart from a real one by Overflow).
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  // Body never grows past MaxBytes, so this cannot wrap below zero.
  const std::size_t room = sink.MaxBytes - sink.Body->size();
  // Example: MaxBytes 100, 90 kept, a 25-byte chunk: 10 are appended and returning 10 instead of
  // 25 makes curl abort.
  if (bytes > room) {
    sink.Body->append(data, room);
    sink.Overflow = true;
    return room;
  }
  sink.Body->append(data, bytes);
  return bytes;
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Null when any append fails, after freeing the part already built, so the caller sees a single
// failure.
curl_slist* Headers(const std::string& contentType, std::size_t length) {
  curl_slist* list = nullptr;
  for (const std::string& h : {"Content-Type: " + contentType, "Content-Length: " + std::to_string(length),
                               // No "Expect: 100-continue" round trip before larger bodies.
                               std::string("Expect:")}) {
    curl_slist* next = curl_slist_append(list, h.c_str());
    if (next == nullptr) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = next;
  }
  return list;
}

void SetOptions(CURL* h, const std::string& url, std::string_view body, curl_slist* headers,
                const std::string& userAgent, long connectTimeoutMs, long totalTimeoutMs, Sink& sink, char* errors) {
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for its timeouts, which callers on several threads need.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // curl reads the body from this pointer without copying it; body outlives the perform call in
  // HttpPost.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
  // An announced length over the cap is refused before the body comes.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.MaxBytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
}

std::string ErrorText(CURLcode code, const Sink& sink, const char* errors) {
  // Checked first because a cut-off body reaches curl as a write error.
  if (sink.Overflow || code == CURLE_FILESIZE_EXCEEDED)
    return "answer larger than " + std::to_string(sink.MaxBytes) + " bytes";
  // The buffer starts zeroed, so an empty one means curl left no detail.
  std::string text = errors[0] != '\0' ? std::string(errors) : std::string(curl_easy_strerror(code));
  if (code == CURLE_PARTIAL_FILE) text = "answer cut short: " + text;
  return text;
}

}  // namespace

void InitHttp() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpPostResult HttpPost(const std::string& url, std::string_view body, const std::string& contentType,
                        const std::string& userAgent, long connectTimeoutMs, long totalTimeoutMs,
                        std::size_t maxBytes) {
  InitHttp();
  HttpPostResult result;
  const std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  const std::unique_ptr<curl_slist, ListDeleter> headers(Headers(contentType, body.size()));
  if (!handle || !headers) {
    result.Error = "cannot prepare the connection";
    return result;
  }
  Sink sink{&result.Body, maxBytes, false};
  char errors[CURL_ERROR_SIZE] = {};
  SetOptions(handle.get(), url, body, headers.get(), userAgent, connectTimeoutMs, totalTimeoutMs, sink, errors);
  const CURLcode code = curl_easy_perform(handle.get());
  // Status stays 0 when no answer arrived.
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &result.Status);
  result.Complete = code == CURLE_OK;
  if (!result.Complete) result.Error = ErrorText(code, sink, errors);
  return result;
}

}  // namespace platform
