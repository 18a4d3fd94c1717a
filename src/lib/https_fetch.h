#pragma once

#include "paths.h"
#include "result.h"

#include <functional>
#include <string>
#include <vector>

namespace lumetta {

struct HttpRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Fails only when no answer arrived; any status is a response.
using HttpFetcher = std::function<Result<HttpResponse>(HttpRequest const&)>;

// Where libcurl finds trusted certificates.
struct TlsSettings {
    std::string ca_file;
    std::string ca_dir;
};

// SSL_CERT_FILE and SSL_CERT_DIR when set, else Debian's bundle and directory.
TlsSettings system_tls(EnvReader const& env);

// Whether the address is https; every update request must be.
Result<void> require_https(std::string const& url);

// GET over https only (redirects included), verifying the peer against `tls`.
HttpFetcher https_fetcher(TlsSettings tls, std::string user_agent);

}  // namespace lumetta
