#pragma once

#include <filesystem>

struct ssl_ctx_st;

namespace update_server {

// The server side of TLS: a certificate chain and its private key, both PEM files.
class TlsContext {
public:
    // Throws Error naming the files when they cannot be used together.
    TlsContext(const std::filesystem::path& certificate, const std::filesystem::path& privateKey);
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;
    ~TlsContext();

    ssl_ctx_st* get() const { return context_; }

private:
    ssl_ctx_st* context_;
};

}  // namespace update_server
