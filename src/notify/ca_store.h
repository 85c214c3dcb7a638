// One parsed CA store for the whole process, shared by SMS and e-mail: the
// system's roots (libcurl's CA bundle) plus the CAFILE setting's extra CA.
// Parsing the system bundle is most of a TLS call's work, so it is parsed
// once and rebuilt only when either file changes (path, size, modification
// time, inode). Every connection gets the current store, so a CA taken out of
// CAFILE is no longer trusted from the next call on.
#pragma once

#include <curl/curl.h>

#include <string>

namespace tallowbrindsey::notify {

// Empty when libcurl's TLS backend is OpenSSL, the one the store is made
// for; else why a TLS call cannot be made.
std::string TlsBackendProblem();

// The store as one transfer uses it; it keeps its store alive while libcurl
// may still ask for it.
class CaTrust {
public:
    CaTrust() = default;
    ~CaTrust();
    CaTrust(const CaTrust&) = delete;
    CaTrust& operator=(const CaTrust&) = delete;

    // Points `easy` at the current store (with `extra_ca_file` when not
    // empty). Empty, or the failure text ("Cannot read the CA file ...").
    std::string Apply(CURL* easy, const std::string& extra_ca_file);

private:
    static CURLcode OnSslContext(CURL*, void* ssl_ctx, void* self);
    void Release();

    void* store_ = nullptr;  // X509_STORE, one reference
};

}  // namespace tallowbrindsey::notify
