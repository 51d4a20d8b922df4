// The service's TLS settings: one certificate chain and key for every connection of a server.
#pragma once

#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

class TlsContext {
public:
    TlsContext() = default;
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    /// Loads the PEM certificate chain and its key; false (logged) when either cannot be used.
    bool load(const std::string& certificateFile, const std::string& keyFile);
    bool isLoaded() const { return _context != nullptr; }

    /// A server-side session on the connected, non-blocking socket; null (logged) when none can be made.
    SSL* newSession(int fd) const;

private:
    SSL_CTX* _context = nullptr;
};
