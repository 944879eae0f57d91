// The HTTP client of an analysis run: one blocking GET, directly or through a proxy with basic
// authentication.
#pragma once

#include <stdexcept>
#include <string>

namespace zerrit {

// A failed fetch: no connection, or a reply whose status is not 2xx. what() is the message for the user
// (the reply's status line, or the transfer error).
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProxyParams {
    std::string proxyServer;   // empty: no proxy
    int proxyPort = 0;
    std::string proxyUsername;
    std::string proxyPassword;
    bool basicAuthentication = false;
};

struct HttpReply {
    std::string body;
    std::string contentType; // the Content-Type header of the reply; empty when it had none
};

class HttpClient {
public:
    ProxyParams proxyParams;

    // The reply to a GET of url; throws HttpError.
    HttpReply Get(const std::string& url) const;
};

} // namespace zerrit
