/*
 * Loads a PEM certificate chain and its key into an OpenSSL server context that accepts TLS 1.2 or
 * later.
 */
#include "TlsContext.h"

#include <openssl/ssl.h>

#include "platform/core/Error.h"

namespace update_server {

TlsContext::TlsContext(const std::filesystem::path& certificate, const std::filesystem::path& privateKey)
    : context_(SSL_CTX_new(TLS_server_method())) {
    const bool usable = context_ && SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION) == 1 &&
                        SSL_CTX_use_certificate_chain_file(context_, certificate.c_str()) == 1 &&
                        SSL_CTX_use_PrivateKey_file(context_, privateKey.c_str(), SSL_FILETYPE_PEM) == 1 &&
                        SSL_CTX_check_private_key(context_) == 1;
    // The destructor does not run when a constructor throws, so the context is freed here.
    // SSL_CTX_free ignores null, which covers a failed SSL_CTX_new.
    if (!usable) {
        SSL_CTX_free(context_);
        throw platform::Error("cannot use the certificate " + certificate.string() + " with the key " +
                              privateKey.string());
    }
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

}  // namespace update_server
