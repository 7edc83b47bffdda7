/*
 * Builds a throwaway ECDSA certificate authority and a server certificate it signs for one host
 * name, then keeps only their PEM text. Each helper does one step and returns whether it worked,
 * so the constructor chains them with && and stops at the first failure. The keys and certificates
 * live in local RAII owners and are released when the constructor returns.
 */
#include "TestCertificateAuthority.h"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <ctime>

namespace
{
    // Owners of GnuTLS's objects.
    struct Key
    {
        // Each owner deinitialises its object in its destructor, so the early return after a
        // failed step still releases everything made so far.
        Key()  { gnutls_x509_privkey_init (&key); }
        ~Key() { gnutls_x509_privkey_deinit (key); }
        gnutls_x509_privkey_t key = nullptr;
    };

    struct Certificate
    {
        Certificate()  { gnutls_x509_crt_init (&crt); }
        ~Certificate() { gnutls_x509_crt_deinit (crt); }
        gnutls_x509_crt_t crt = nullptr;
    };

    // The exporter allocates the PEM buffer, which is copied into a string and then released with
    // gnutls_free; a failed export yields an empty string.
    std::string toPem (int (*exporter) (void*, gnutls_x509_crt_fmt_t, gnutls_datum_t*), void* object)
    {
        gnutls_datum_t data {};

        if (exporter (object, GNUTLS_X509_FMT_PEM, &data) != GNUTLS_E_SUCCESS)
            return {};

        std::string pem (reinterpret_cast<const char*> (data.data), data.size);
        gnutls_free (data.data);
        return pem;
    }

    std::string pemOf (gnutls_x509_crt_t crt)
    {
        // A captureless lambda converts to the plain function pointer that toPem takes, adapting
        // the typed export call to a void* object.
        return toPem ([] (void* c, gnutls_x509_crt_fmt_t f, gnutls_datum_t* d)
                      { return gnutls_x509_crt_export2 (static_cast<gnutls_x509_crt_t> (c), f, d); }, crt);
    }

    std::string pemOf (gnutls_x509_privkey_t key)
    {
        return toPem ([] (void* k, gnutls_x509_crt_fmt_t f, gnutls_datum_t* d)
                      { return gnutls_x509_privkey_export2 (static_cast<gnutls_x509_privkey_t> (k), f, d); }, key);
    }

    // Valid from an hour ago for a day; serial numbers from the clock.
    bool describe (gnutls_x509_crt_t crt, const std::string& commonName, unsigned char serial)
    {
        const auto now = std::time (nullptr);
        // The leading 1 keeps the first byte nonzero with its high bit clear, so the serial is
        // positive; for serial 2 and now = 0x12345678 the bytes are 01 02 78 56.
        const unsigned char serialBytes[] = { 1, serial, (unsigned char) (now & 0xff), (unsigned char) ((now >> 8) & 0xff) };

        return gnutls_x509_crt_set_version (crt, 3) == GNUTLS_E_SUCCESS
            && gnutls_x509_crt_set_serial (crt, serialBytes, sizeof (serialBytes)) == GNUTLS_E_SUCCESS
            && gnutls_x509_crt_set_activation_time (crt, now - 3600) == GNUTLS_E_SUCCESS
            && gnutls_x509_crt_set_expiration_time (crt, now + 24 * 3600) == GNUTLS_E_SUCCESS
            && gnutls_x509_crt_set_dn_by_oid (crt, GNUTLS_OID_X520_COMMON_NAME, 0,
                                              commonName.data(), (unsigned) commonName.size()) == GNUTLS_E_SUCCESS;
    }

    bool makeKey (gnutls_x509_privkey_t key, gnutls_x509_crt_t crt)
    {
        // The public half of the new P-256 key goes into the certificate, so this must happen
        // before the certificate is signed.
        return gnutls_x509_privkey_generate (key, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS (GNUTLS_ECC_CURVE_SECP256R1), 0) == GNUTLS_E_SUCCESS
            && gnutls_x509_crt_set_key (crt, key) == GNUTLS_E_SUCCESS;
    }
}

TestCertificateAuthority::TestCertificateAuthority (const std::string& hostName)
{
    Key authorityKey, serverKey;
    Certificate authority, server;

    // The authority is signed with its own key as its own issuer, before the server certificate,
    // whose issuer is taken from it; the server is a non-CA TLS web server with the host name also
    // as DNS alternative name.
    const bool made = makeKey (authorityKey.key, authority.crt)
        && describe (authority.crt, "ZK-417 test authority", 1)
        && gnutls_x509_crt_set_basic_constraints (authority.crt, 1, -1) == GNUTLS_E_SUCCESS
        && gnutls_x509_crt_set_key_usage (authority.crt, GNUTLS_KEY_KEY_CERT_SIGN | GNUTLS_KEY_CRL_SIGN) == GNUTLS_E_SUCCESS
        && gnutls_x509_crt_sign2 (authority.crt, authority.crt, authorityKey.key, GNUTLS_DIG_SHA256, 0) == GNUTLS_E_SUCCESS
        && makeKey (serverKey.key, server.crt)
        && describe (server.crt, hostName, 2)
        && gnutls_x509_crt_set_basic_constraints (server.crt, 0, -1) == GNUTLS_E_SUCCESS
        && gnutls_x509_crt_set_key_usage (server.crt, GNUTLS_KEY_DIGITAL_SIGNATURE) == GNUTLS_E_SUCCESS
        && gnutls_x509_crt_set_key_purpose_oid (server.crt, GNUTLS_KP_TLS_WWW_SERVER, 0) == GNUTLS_E_SUCCESS
        && gnutls_x509_crt_set_subject_alt_name (server.crt, GNUTLS_SAN_DNSNAME, hostName.data(),
                                                 (unsigned) hostName.size(), GNUTLS_FSAN_SET) == GNUTLS_E_SUCCESS
        && gnutls_x509_crt_sign2 (server.crt, authority.crt, authorityKey.key, GNUTLS_DIG_SHA256, 0) == GNUTLS_E_SUCCESS;

    if (! made)
        return;

    serverPem = pemOf (server.crt);
    serverKeyPem = pemOf (serverKey.key);

    // authorityPem is set last and only when both server strings exported, so isValid, which tests
    // it alone, covers all three.
    if (! serverPem.empty() && ! serverKeyPem.empty())
        authorityPem = pemOf (authority.crt);
}
