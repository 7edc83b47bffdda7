/*
 * Plays a name server that never answers: a background thread reads UDP queries on port 53 of the
 * given address and holds each one until release, after which held and later queries are sent
 * straight back as refused. The callers and the thread share stopping, released, numQueries and
 * held under one mutex, and each counted query wakes waitForQuery. The destructor sets stopping
 * and joins the thread before closing the socket.
 */
#include "SilentNameServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

SilentNameServer::SilentNameServer (const std::string& address)
{
    udpSocket = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    sockaddr_in bound {};
    bound.sin_family = AF_INET;
    bound.sin_port = htons (53);
    // A failed bind, as without root on port 53, leaves udpSocket at -1, so isListening is false
    // and no thread starts.
    if (udpSocket >= 0 && ::inet_pton (AF_INET, address.c_str(), &bound.sin_addr) == 1 && ::bind (udpSocket, reinterpret_cast<sockaddr*> (&bound), sizeof (bound)) != 0)
    {
        ::close (udpSocket);
        udpSocket = -1;
    }

    if (udpSocket >= 0)
        thread = std::thread ([this] { run(); });
}

SilentNameServer::~SilentNameServer()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    if (thread.joinable())
        thread.join();

    if (udpSocket >= 0)
        ::close (udpSocket);
}

bool SilentNameServer::waitForQuery (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    // numQueries also counts queries already refused and never goes down, so one that came before
    // this call makes it return true at once.
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return numQueries > 0; });
}

void SilentNameServer::release()
{
    const std::lock_guard<std::mutex> guard (lock);
    released = true;

    for (auto& query : held)
        refuse (query);

    held.clear();
}

void SilentNameServer::run()
{
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);

            if (stopping)
                return;
        }

        pollfd entry { udpSocket, POLLIN, 0 };

        // The 20 ms timeout bounds how long the destructor's join waits for stopping to be seen.
        if (::poll (&entry, 1, 20) <= 0)
            continue;

        Query query;
        // 512 bytes is the UDP message limit of plain DNS; a longer datagram is cut to it.
        query.bytes.resize (512);
        socklen_t fromLength = sizeof (query.from);
        const auto numRead = ::recvfrom (udpSocket, query.bytes.data(), query.bytes.size(), 0,
                                         reinterpret_cast<sockaddr*> (&query.from), &fromLength);

        if (numRead < 12) // shorter than a header: no query
            continue;

        query.bytes.resize ((size_t) numRead);

        const std::lock_guard<std::mutex> guard (lock);
        ++numQueries;

        if (released)
            refuse (query);
        else
            held.push_back (std::move (query));

        changed.notify_all();
    }
}

// The query sent back as a response with the code REFUSED.
void SilentNameServer::refuse (Query& query) const
{
    // Sets the response flag, the top bit of byte 2, and replaces the response code in the low
    // four bits of byte 3, keeping the other flags and the question as they came.
    query.bytes[2] |= 0x80;
    query.bytes[3] = (unsigned char) ((query.bytes[3] & 0xf0) | 5);
    ::sendto (udpSocket, query.bytes.data(), query.bytes.size(), 0,
              reinterpret_cast<const sockaddr*> (&query.from), sizeof (query.from));
}
