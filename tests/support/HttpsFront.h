#pragma once

#include "TestCertificateAuthority.h"

#include <atomic>
#include <string>
#include <thread>

// An HTTPS site for tests: takes TLS connections on the given address and
// port with the test authority's server certificate, and passes what comes
// through them to a plain HTTP server on this machine (a LoopbackServer, which
// says what the site answers) and its answers back. One connection at a time.
class HttpsFront
{
public:
    HttpsFront (const std::string& address, int port, int backendPort, const TestCertificateAuthority&);
    ~HttpsFront();

    HttpsFront (const HttpsFront&) = delete;
    HttpsFront& operator= (const HttpsFront&) = delete;

    // False when it could not listen (the port needs root below 1024).
    bool isListening() const { return listener >= 0; }

private:
    void run();
    void serve (int client);

    int listener = -1;
    const int backendPort;
    void* credentials = nullptr;  // gnutls_certificate_credentials_t
    std::atomic<bool> stopping { false };
    std::thread thread;
};
