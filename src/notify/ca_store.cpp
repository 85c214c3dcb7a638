#include "notify/ca_store.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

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

}  // namespace

// The parsed certificates; freed with its last transfer. Each calling
// thread gets a store of its own made of them (no parsing, only
// references): OpenSSL writes to a store while it looks up in it, so one
// store is never shared by threads.
struct TrustGeneration {
    std::vector<X509*> certificates;

    TrustGeneration() = default;
    TrustGeneration(const TrustGeneration&) = delete;
    TrustGeneration& operator=(const TrustGeneration&) = delete;
    ~TrustGeneration() {
        for (X509* certificate : certificates) X509_free(certificate);
    }

    X509_STORE* NewStore() const {
        X509_STORE* store = X509_STORE_new();
        if (!store) return nullptr;
        for (X509* certificate : certificates) X509_STORE_add_cert(store, certificate);
        // What libcurl sets on a store of its own.
        X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        return store;
    }
};

namespace {

// The process's current generations: one for each extra CA file in use
// (SMS and e-mail may name different ones), all of the same system bundle.
struct Shared {
    static constexpr std::size_t kKept = 4;
    std::mutex mutex;
    FileKey system;
    std::vector<std::pair<FileKey, std::shared_ptr<TrustGeneration>>> generations;  // oldest first
};

Shared& State() {
    static Shared shared;  // built on first use, whatever the order of start-up
    return shared;
}

std::shared_ptr<TrustGeneration> Build(const FileKey& system, const std::string& extra_ca_file, std::string& error) {
    auto generation = std::make_shared<TrustGeneration>();
    X509_STORE* parsed = X509_STORE_new();
    if (!parsed) {
        error = "Out of memory";
        return nullptr;
    }
    // A system bundle that cannot be read leaves the extra CA alone.
    if (system.present) X509_STORE_load_file(parsed, system.path.c_str());
    if (!extra_ca_file.empty() && X509_STORE_load_file(parsed, extra_ca_file.c_str()) != 1) {
        X509_STORE_free(parsed);
        error = "Cannot read the CA file " + extra_ca_file;
        return nullptr;
    }
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(parsed);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
        X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
        if (!certificate || X509_up_ref(certificate) != 1) continue;
        // OpenSSL caches what a certificate's extensions say on first use;
        // done here, before any thread shares it, the certificate is only
        // read afterwards.
        X509_check_purpose(certificate, -1, 0);
        generation->certificates.push_back(certificate);
    }
    X509_STORE_free(parsed);
    return generation;
}

}  // namespace

// One calling thread's store of a generation and the TLS sessions it made
// with it. The transfers of a thread follow one another (an e-mail's worker
// is started and joined by its window), so neither is ever used by two
// connections at once; OpenSSL's stores and session objects are not safe to
// share between connections in progress.
struct SessionCache {
    std::weak_ptr<TrustGeneration> generation;
    X509_STORE* store = nullptr;
    CURLSH* share = curl_share_init();

    explicit SessionCache(const std::shared_ptr<TrustGeneration>& made_of)
        : generation(made_of), store(made_of->NewStore()) {
        if (!share) return;
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        // Names resolved once stay known for libcurl's usual minute, as with
        // a handle that is kept.
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    SessionCache(const SessionCache&) = delete;
    SessionCache& operator=(const SessionCache&) = delete;
    ~SessionCache() {
        if (share) curl_share_cleanup(share);
        if (store) X509_STORE_free(store);
    }
};

namespace {

std::shared_ptr<SessionCache> SessionsOf(const std::shared_ptr<TrustGeneration>& generation) {
    thread_local std::vector<std::shared_ptr<SessionCache>> caches;
    std::erase_if(caches, [](const auto& cache) { return cache->generation.expired(); });
    for (const auto& cache : caches)
        if (cache->generation.lock() == generation) return cache;
    auto cache = std::make_shared<SessionCache>(generation);
    caches.push_back(cache);
    return cache;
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
    // The backend is fixed once libcurl is set up: asked once, not per call
    // (libcurl formats its whole version text for each question).
    static const std::string problem = [] {
        GlobalCurlInit();
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        const std::string_view backend = info && info->ssl_version ? info->ssl_version : "";
        if (backend.starts_with("OpenSSL")) return std::string{};
        return "libcurl's TLS backend is " + std::string(backend.empty() ? "none" : backend) +
               "; TLS calls need libcurl built with OpenSSL";
    }();
    return problem;
}

CaTrust::CaTrust() = default;
CaTrust::~CaTrust() = default;

std::string CaTrust::Apply(CURL* easy, const std::string& extra_ca_file) {
    if (std::string problem = TlsBackendProblem(); !problem.empty()) return problem;
    const FileKey system = KeyOf(SystemBundle(easy));
    const FileKey extra = KeyOf(extra_ca_file);
    if (!extra_ca_file.empty() && !extra.present) return "Cannot read the CA file " + extra_ca_file;
    std::shared_ptr<TrustGeneration> generation;
    {
        Shared& shared = State();
        std::lock_guard lock(shared.mutex);
        if (!(shared.system == system)) {
            shared.generations.clear();
            shared.system = system;
        }
        auto& kept = shared.generations;
        auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return entry.first.path == extra.path; });
        if (it != kept.end() && !(it->first == extra)) {
            kept.erase(it);  // the file has changed: its store goes, and its sessions with it
            it = kept.end();
        }
        if (it == kept.end()) {
            std::string error;
            auto built = Build(system, extra_ca_file, error);
            if (!built) return error;
            if (kept.size() >= Shared::kKept) kept.erase(kept.begin());
            kept.emplace_back(extra, std::move(built));
            it = kept.end() - 1;
        }
        generation = it->second;
    }
    // libcurl loads no CA of its own; the store goes in whole.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &CaTrust::OnSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    auto sessions = SessionsOf(generation);
    curl_easy_setopt(easy, CURLOPT_SHARE, sessions->share);  // leaves the previous one first
    generation_ = std::move(generation);
    sessions_ = std::move(sessions);
    return {};
}

CURLcode CaTrust::OnSslContext(CURL*, void* ssl_ctx, void* self) {
    auto* trust = static_cast<CaTrust*>(self);
    X509_STORE* store = trust->sessions_ ? trust->sessions_->store : nullptr;
    if (!store) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
    return CURLE_OK;
}

}  // namespace tallowbrindsey::notify
