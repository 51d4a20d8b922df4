/*
 * Builds one OpenSSL context from the certificate files and makes each connection's session from
 * it. load must succeed before newSession can give anything but null. Failures are logged with the
 * oldest queued OpenSSL error, and the queue is then emptied so that later calls start without it.
 */
#include "TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstdio>

namespace {

void logTlsError(const char* what) {
    char text[256] = "no detail";
    if (const unsigned long code = ERR_get_error()) {
        ERR_error_string_n(code, text, sizeof text);
    }
    ERR_clear_error();
    std::fprintf(stderr, "rankservice: %s: %s\n", what, text);
}

} // namespace

TlsContext::~TlsContext() {
    SSL_CTX_free(_context);
}

bool TlsContext::load(const std::string& certificateFile, const std::string& keyFile) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) {
        logTlsError("cannot make a TLS context");
        return false;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // Sockets are non-blocking and replies are written in parts: a write may resume from another address.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        logTlsError("the certificate or key cannot be used");
        SSL_CTX_free(context);
        return false;
    }
    // The old context is replaced only once the new one is complete, so a failed load leaves the
    // former in use. Sessions hold their own reference to their context and outlive this free.
    SSL_CTX_free(_context);
    _context = context;
    return true;
}

SSL* TlsContext::newSession(int fd) const {
    SSL* session = _context ? SSL_new(_context) : nullptr;
    if (!session || SSL_set_fd(session, fd) != 1) {
        logTlsError("cannot make a TLS session");
        SSL_free(session);
        return nullptr;
    }
    // Sets the server role without starting the handshake; the first SSL_read or SSL_write on the
    // session then carries it out.
    SSL_set_accept_state(session);
    return session;
}
