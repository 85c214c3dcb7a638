// One parsed CA store for the whole process, shared by SMS and e-mail: the
// system's roots (libcurl's CA bundle) plus the CAFILE setting's extra CA.
// Parsing the system bundle is most of a TLS call's work, so it is parsed
// once and rebuilt only when either file changes (path, size, modification
// time, inode). Every connection gets the current store, so a CA taken out of
// CAFILE is no longer trusted from the next call on.
//
// With each store goes a cache of TLS sessions for each calling thread: a
// later call resumes the session of an earlier one to the same server. A
// resumed session skips the certificate check, so the cache is dropped with
// its store and never outlives a change of trust. The server names resolved
// are kept with it, for libcurl's usual minute.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace tallowbrindsey::notify {

// Empty when libcurl's TLS backend is OpenSSL, the one the store is made
// for; else why a TLS call cannot be made.
std::string TlsBackendProblem();

// The store as one transfer uses it; it keeps its store alive while libcurl
// may still ask for it.
struct TrustGeneration;
struct SessionCache;

class CaTrust {
public:
    CaTrust();
    ~CaTrust();
    CaTrust(const CaTrust&) = delete;
    CaTrust& operator=(const CaTrust&) = delete;

    // Points `easy` at the current store (with `extra_ca_file` when not
    // empty). Empty, or the failure text ("Cannot read the CA file ...").
    std::string Apply(CURL* easy, const std::string& extra_ca_file);

private:
    static CURLcode OnSslContext(CURL*, void* ssl_ctx, void* self);

    std::shared_ptr<TrustGeneration> generation_;
    std::shared_ptr<SessionCache> sessions_;
};

}  // namespace tallowbrindsey::notify
