#include "notify/ca_store.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <mutex>
#include <string_view>
#include <tuple>

#include "notify/curl_multi.h"

namespace tallowbrindsey::notify {

namespace {

struct FileKey {
    std::string path;
    bool present = false;
    off_t size = 0;
    long long modified_ns = 0;
    ino_t inode = 0;
    bool operator==(const FileKey&) const = default;
};

FileKey KeyOf(const std::string& path) {
    FileKey key{path};
    struct stat info {};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        key.present = true;
        key.size = info.st_size;
        key.modified_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        key.inode = info.st_ino;
    }
    return key;
}

// The process's store and what it was built from.
struct Shared {
    std::mutex mutex;
    FileKey system;
    FileKey extra;
    X509_STORE* store = nullptr;
};

Shared& State() {
    static Shared shared;  // built on first use; its store lives as long as the process
    return shared;
}

std::string SystemBundle(CURL* easy) {
    char* path = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAINFO, &path);
    if (path && *path) return path;
    const char* fallback = X509_get_default_cert_file();
    return fallback ? fallback : "";
}

}  // namespace

std::string TlsBackendProblem() {
    GlobalCurlInit();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    const std::string_view backend = info && info->ssl_version ? info->ssl_version : "";
    if (backend.starts_with("OpenSSL")) return {};
    return "libcurl's TLS backend is " + std::string(backend.empty() ? "none" : backend) +
           "; TLS calls need libcurl built with OpenSSL";
}

CaTrust::~CaTrust() { Release(); }

void CaTrust::Release() {
    if (store_) X509_STORE_free(static_cast<X509_STORE*>(store_));
    store_ = nullptr;
}

std::string CaTrust::Apply(CURL* easy, const std::string& extra_ca_file) {
    Release();
    if (std::string problem = TlsBackendProblem(); !problem.empty()) return problem;
    const FileKey system = KeyOf(SystemBundle(easy));
    const FileKey extra = KeyOf(extra_ca_file);
    if (!extra_ca_file.empty() && !extra.present) return "Cannot read the CA file " + extra_ca_file;
    Shared& shared = State();
    {
        std::lock_guard lock(shared.mutex);
        if (!shared.store || !(shared.system == system) || !(shared.extra == extra)) {
            X509_STORE* store = X509_STORE_new();
            if (!store) return "Out of memory";
            // A system bundle that cannot be read leaves the extra CA alone.
            if (system.present) X509_STORE_load_file(store, system.path.c_str());
            if (!extra_ca_file.empty() && X509_STORE_load_file(store, extra_ca_file.c_str()) != 1) {
                X509_STORE_free(store);
                return "Cannot read the CA file " + extra_ca_file;
            }
            // What libcurl sets on a store of its own.
            X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
            if (shared.store) X509_STORE_free(shared.store);
            shared.store = store;
            shared.system = system;
            shared.extra = extra;
        }
        X509_STORE_up_ref(shared.store);
        store_ = shared.store;
    }
    // libcurl loads no CA of its own; the store goes in whole.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &CaTrust::OnSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    return {};
}

CURLcode CaTrust::OnSslContext(CURL*, void* ssl_ctx, void* self) {
    auto* trust = static_cast<CaTrust*>(self);
    if (!trust->store_) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(trust->store_));
    return CURLE_OK;
}

}  // namespace tallowbrindsey::notify
