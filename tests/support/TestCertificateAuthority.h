#pragma once

#include <string>

// A certificate authority made up for one test run, and a server certificate
// it signs for one host name: whatever trusts the authority's certificate
// takes the server for that host. Keys are new every time; nothing is kept.
struct TestCertificateAuthority
{
    explicit TestCertificateAuthority (const std::string& hostName);

    bool isValid() const { return ! authorityPem.empty(); }

    std::string authorityPem;     // the authority's certificate, to be trusted
    std::string serverPem;        // the server's certificate, signed by the authority
    std::string serverKeyPem;     // the server's private key
};
