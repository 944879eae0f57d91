/*
 * Fetches a URL with a fresh libcurl handle for each call. The options point curl at a local
 * Reply, which the two callbacks fill while curl_easy_perform blocks; the status and content type
 * are then read from the handle. A transfer error or a status outside 200 to 299 leaves as
 * HttpError.
 */
#include "zerrit/engine/HttpClient.h"

#include <curl/curl.h>

#include <memory>

namespace zerrit {
namespace {

struct Reply {
    std::string body;
    std::string statusLine;
};

// curl may deliver a body in several pieces, so each is appended. Returning a count other than the
// one received would make curl abort the transfer.
size_t TakeBody(char* data, size_t size, size_t count, void* reply)
{
    static_cast<Reply*>(reply)->body.append(data, size * count);
    return size * count;
}

// Keeps the status line of the last reply (a proxy may answer before the server does).
size_t TakeHeader(char* data, size_t size, size_t count, void* reply)
{
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        static_cast<Reply*>(reply)->statusLine = line;
    }
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

HttpReply HttpClient::Get(const std::string& url) const
{
    // The static runs the global initialisation once, on the first call, and keeps its result:
    // after a failure, later calls throw as well.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    std::unique_ptr<CURL, CurlDeleter> curl(initialised == CURLE_OK ? curl_easy_init() : nullptr);
    if (!curl)
        throw HttpError("The HTTP client could not be started");
    Reply reply;
    char error[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Only the proxy configured here is used, never one from the environment.
    const std::string proxy = proxyParams.proxyServer.empty()
                                  ? std::string()
                                  : "http://" + proxyParams.proxyServer + ":" + std::to_string(proxyParams.proxyPort);
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    if (!proxy.empty() && proxyParams.basicAuthentication) {
        curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyParams.proxyUsername.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyParams.proxyPassword.c_str());
    }
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK)
        throw HttpError(*error ? error : curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw HttpError(reply.statusLine.empty() ? "HTTP error " + std::to_string(status) : reply.statusLine);
    // The pointer belongs to the handle and is null without such a header; the reply copies the
    // text before the handle is cleaned up.
    const char* contentType = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);
    return HttpReply{std::move(reply.body), contentType ? contentType : ""};
}

} // namespace zerrit
