/*
 * Terminates TLS for tests and relays plain bytes to a local HTTP backend. The constructor loads
 * the test authority's server certificate and key into GnuTLS credentials and, only when a
 * listening socket opens, starts a thread running run(). run() accepts one client at a time and
 * hands it to serve(), which completes the handshake, opens a fresh backend connection and copies
 * data both ways. Every wait is a 20 ms poll, so the thread notices the stopping flag that the
 * destructor sets before joining it and freeing the socket and credentials.
 */
#include "HttpsFront.h"

#include <gnutls/gnutls.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    int listenOn (const std::string& address, int port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        sockaddr_in bound {};
        bound.sin_family = AF_INET;
        bound.sin_port = htons ((uint16_t) port);

        // SO_REUSEADDR lets a test rebind a port that an earlier connection left in TIME_WAIT; the
        // address must be a dotted IPv4 string, and any failing step closes the socket and gives
        // -1.
        if (fd >= 0
             && ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes)) == 0
             && ::inet_pton (AF_INET, address.c_str(), &bound.sin_addr) == 1
             && ::bind (fd, reinterpret_cast<sockaddr*> (&bound), sizeof (bound)) == 0
             && ::listen (fd, 16) == 0)
            return fd;

        if (fd >= 0)
            ::close (fd);

        return -1;
    }

    int connectToBackend (int port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        address.sin_port = htons ((uint16_t) port);

        if (fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
            return fd;

        if (fd >= 0)
            ::close (fd);

        return -1;
    }

    gnutls_datum_t datumOf (const std::string& text)
    {
        // The datum borrows the string's bytes without copying, so the string must stay alive as
        // long as the datum is used.
        return { reinterpret_cast<unsigned char*> (const_cast<char*> (text.data())), (unsigned) text.size() };
    }

    struct Session
    {
        // Owned here so that every early return from serve() deinitialises the session.
        explicit Session (int fd) { gnutls_init (&session, GNUTLS_SERVER); socket = fd; }
        ~Session() { gnutls_deinit (session); }

        gnutls_session_t session = nullptr;
        int socket = -1;
    };
}

HttpsFront::HttpsFront (const std::string& address, int port, int backend, const TestCertificateAuthority& authority)
    : backendPort (backend)
{
    gnutls_certificate_credentials_t made = nullptr;
    const auto certificate = datumOf (authority.serverPem);
    const auto key = datumOf (authority.serverKeyPem);

    if (! authority.isValid() || gnutls_certificate_allocate_credentials (&made) != GNUTLS_E_SUCCESS)
        return;

    // Stored before the key is loaded, so the destructor frees the credentials even when loading
    // fails and nothing listens.
    credentials = made;

    if (gnutls_certificate_set_x509_key_mem (made, &certificate, &key, GNUTLS_X509_FMT_PEM) != GNUTLS_E_SUCCESS)
        return;

    listener = listenOn (address, port);

    if (listener >= 0)
        thread = std::thread ([this] { run(); });
}

HttpsFront::~HttpsFront()
{
    // Both run() and serve() test this flag at least every 20 ms, so the join below returns soon
    // after.
    stopping = true;

    if (thread.joinable())
        thread.join();

    if (listener >= 0)
        ::close (listener);

    if (credentials != nullptr)
        gnutls_certificate_free_credentials (static_cast<gnutls_certificate_credentials_t> (credentials));
}

void HttpsFront::run()
{
    while (! stopping)
    {
        pollfd entry { listener, POLLIN, 0 };

        // A timeout or error just loops back to check the stopping flag.
        if (::poll (&entry, 1, 20) <= 0)
            continue;

        const int client = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (client >= 0)
        {
            serve (client);
            ::close (client);
        }
    }
}

void HttpsFront::serve (int client)
{
    Session tls (client);
    gnutls_set_default_priority (tls.session);
    gnutls_credentials_set (tls.session, GNUTLS_CRD_CERTIFICATE, credentials);
    gnutls_transport_set_int (tls.session, client);
    gnutls_handshake_set_timeout (tls.session, 5000);

    // Starts as a non-fatal code so the loop runs at least once; non-fatal handshake results are
    // retried until success, a fatal error or a stop.
    int result = GNUTLS_E_AGAIN;

    while (result < 0 && gnutls_error_is_fatal (result) == 0 && ! stopping)
        result = gnutls_handshake (tls.session);

    if (result < 0)
        return;

    const int backend = connectToBackend (backendPort);

    if (backend < 0)
        return;

    char buffer[4096];

    // Both ways until either side ends.
    while (! stopping)
    {
        // Records GnuTLS has already decrypted and buffered don't show on the socket, so poll is
        // only used when none are pending; otherwise they are read straight away.
        if (gnutls_record_check_pending (tls.session) == 0)
        {
            pollfd entries[] = { { client, POLLIN, 0 }, { backend, POLLIN, 0 } };

            if (::poll (entries, 2, 20) <= 0)
                continue;

            // Backend data is relayed first; a hang-up or error makes recv return zero or less,
            // which ends the connection.
            if ((entries[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            {
                const auto numRead = ::recv (backend, buffer, sizeof (buffer), 0);

                if (numRead <= 0 || gnutls_record_send (tls.session, buffer, (size_t) numRead) < 0)
                    break;

                continue;
            }
        }

        const auto numRead = gnutls_record_recv (tls.session, buffer, sizeof (buffer));

        if (numRead == GNUTLS_E_AGAIN || numRead == GNUTLS_E_INTERRUPTED)
            continue;

        // A record read of zero means the client closed; a short send to the backend also ends the
        // relay.
        if (numRead <= 0 || ::send (backend, buffer, (size_t) numRead, MSG_NOSIGNAL) != numRead)
            break;
    }

    // Only this side's writing is shut down before the backend socket is closed; the client socket
    // is closed by run().
    gnutls_bye (tls.session, GNUTLS_SHUT_WR);
    ::close (backend);
}
