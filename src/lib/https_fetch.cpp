/*
 * Builds a reusable GET function on libcurl for https addresses. The closure from https_fetcher
 * owns its TLS settings and user agent, and each call makes its own handle, header list and
 * response. A failed transfer becomes an error that names the address, while a status such as 404
 * comes back as a normal response.
 */
#include "https_fetch.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace lumetta {

namespace {

// libcurl may deliver one body in many pieces, so each is appended. Returning any other count than
// the one received would abort the transfer.
size_t append_body(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

TlsSettings system_tls(EnvReader const& env) {
    TlsSettings tls;
    auto file = env("SSL_CERT_FILE");
    auto dir = env("SSL_CERT_DIR");
    // A variable that is set but empty counts as unset.
    tls.ca_file = file && !file->empty() ? *file : "/etc/ssl/certs/ca-certificates.crt";
    tls.ca_dir = dir && !dir->empty() ? *dir : "/etc/ssl/certs";
    return tls;
}

Result<void> require_https(std::string const& url) {
    std::string scheme;
    for (char c : url.substr(0, 8)) scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (scheme != "https://") return make_error("update addresses must use https: " + url);
    return {};
}

HttpFetcher https_fetcher(TlsSettings tls, std::string user_agent) {
    static std::once_flag curl_ready;
    // Global set-up has to come before the first handle; call_once makes threads that arrive
    // together wait for it.
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return
        [tls = std::move(tls), user_agent = std::move(user_agent)](HttpRequest const& request) -> Result<HttpResponse> {
            TRY(require_https(request.url));
            std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
            if (!curl) return make_error("could not start an HTTP request");
            std::unique_ptr<curl_slist, HeaderListDeleter> headers;
            for (auto const& header : request.headers) {
                curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
                if (!grown) return make_error("could not start an HTTP request");
                // Appending to a non-empty list returns the same head, so reset without release
                // would free the list just grown. When the append fails, the old list is still
                // owned and gets freed.
                headers.release();
                headers.reset(grown);
            }
            HttpResponse response;
            char detail[CURL_ERROR_SIZE] = {};
            CURL* c = curl.get();
            curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
            // require_https sees only the first address; this option holds redirects to https as
            // well.
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
            curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
            // Certificates come from here, never from changing the environment of a threaded process.
            if (!tls.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, tls.ca_file.c_str());
            if (!tls.ca_dir.empty()) curl_easy_setopt(c, CURLOPT_CAPATH, tls.ca_dir.c_str());
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            // Keeps libcurl from using signals for its timeouts, which would be unsafe with
            // several threads.
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
            // A stalled transfer ends instead of holding a pool thread forever.
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // Less than 1 byte per second for 60 seconds ends the transfer; a slow one that keeps
            // moving has no overall limit.
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
            CURLcode rc = curl_easy_perform(c);
            // libcurl doesn't fill the detail buffer for every error, so its general text for the
            // code stands in when it is empty.
            if (rc != CURLE_OK)
                return make_error("error sending request for url (" + request.url +
                                  "): " + (detail[0] ? std::string(detail) : std::string(curl_easy_strerror(rc))));
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
            return response;
        };
}

}  // namespace lumetta
