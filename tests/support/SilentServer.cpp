/*
 * Stands up a loopback TCP server that leaves clients hanging in one of three ways. In two, a
 * background thread accepts and reads connections but follows only the first client: it gathers
 * that client's request and, as a proxy, opens a tunnel and notes anything sent through it. In the
 * third no thread runs, and the kernel's listen-overflow counter shows dropped packets. The state
 * is shared under one mutex, and each chunk read wakes waitForStuckClient.
 */
#include "SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{
    // Connections the kernel refused because a listener's queue was full
    // (each dropped packet counts).
    long long countListenOverflows()
    {
        // The file holds pairs of lines, counter names then their values, both starting with the
        // same prefix, so the two lines are read together and walked word by word in step.
        std::ifstream netstat ("/proc/net/netstat");
        std::string names, values;

        while (std::getline (netstat, names) && std::getline (netstat, values))
        {
            if (names.rfind ("TcpExt:", 0) != 0)
                continue;

            std::istringstream nameWords (names), valueWords (values);
            std::string name, value;

            while (nameWords >> name && valueWords >> value)
                if (name == "ListenOverflows")
                    return std::stoll (value);
        }

        // No file or no such counter gives -1; if overflowsAtStart is -1 too, a dropping server
        // never reports a stuck client.
        return -1;
    }

    bool waitReadable (int fd, int timeoutMs)
    {
        pollfd entry { fd, POLLIN, 0 };
        // For the listener, readable means a connection waits in its queue.
        return ::poll (&entry, 1, timeoutMs) > 0;
    }
}

SilentServer::SilentServer (Behaviour b)
    : behaviour (b)
{
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // The port is left zero so bind takes a free one; getsockname writes it back into address,
    // which the filler's connect reuses.
    socklen_t length = sizeof (address);

    // A queue of one, filled by a connection of our own that is never taken:
    // the kernel then drops every further connection's packets.
    const int backlog = behaviour == Behaviour::dropsConnections ? 0 : 8;

    if (listener < 0
         || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
         || ::listen (listener, backlog) != 0
         || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        throw std::runtime_error ("SilentServer: no listener");

    port = ntohs (address.sin_port);

    if (behaviour == Behaviour::dropsConnections)
    {
        filler = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

        // The filler counts as queued once the listener turns readable; never accepted, it keeps
        // the queue full for the server's whole life.
        if (filler < 0
             || ::connect (filler, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
             || ! waitReadable (listener, 5000))
            throw std::runtime_error ("SilentServer: the queue could not be filled");

        // Read after the filler is queued, so only later clients' dropped packets lift the count
        // above it.
        overflowsAtStart = countListenOverflows();
        return;
    }

    thread = std::thread ([this] { run(); });
}

SilentServer::~SilentServer()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    if (thread.joinable())
        thread.join();

    // Closed only after the join, so the thread never polls or reads a descriptor closed here.
    for (const int connection : connections)
        ::close (connection);

    if (filler >= 0)
        ::close (filler);

    ::close (listener);
}

std::string SilentServer::getAddress() const
{
    return "127.0.0.1:" + std::to_string (port);
}

bool SilentServer::waitForStuckClient (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    std::unique_lock<std::mutex> guard (lock);

    // Dropped packets leave no trace here: the kernel counts them, so this
    // looks again every few milliseconds.
    while (! isStuck())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        // Woken by receive for each chunk, and every 20 ms otherwise, which is how a dropping
        // server's kernel counter gets seen.
        changed.wait_for (guard, std::chrono::milliseconds (20));
    }

    return true;
}

std::string SilentServer::getFirstLine() const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto end = firstRequest.find ("\r\n");
    return end == std::string::npos ? std::string() : firstRequest.substr (0, end);
}

bool SilentServer::isStuck() const
{
    switch (behaviour)
    {
        case Behaviour::acceptsAndNeverAnswers: return ! firstRequest.empty();
        case Behaviour::tunnelsIntoSilence:     return sentThroughTunnel;
        case Behaviour::dropsConnections:       return countListenOverflows() > overflowsAtStart;
    }

    return false;
}

void SilentServer::run()
{
    for (;;)
    {
        // Rebuilt each round, listener first, because receive may have closed connections; one
        // accepted this round is polled from the next.
        std::vector<pollfd> entries { { listener, POLLIN, 0 } };

        {
            const std::lock_guard<std::mutex> guard (lock);

            if (stopping)
                return;

            for (const int connection : connections)
                entries.push_back ({ connection, POLLIN, 0 });
        }

        if (::poll (entries.data(), entries.size(), 20) <= 0)
            continue;

        if ((entries[0].revents & POLLIN) != 0)
        {
            const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

            if (connection >= 0)
            {
                const std::lock_guard<std::mutex> guard (lock);
                connections.push_back (connection);

                // After the followed connection goes, followed stays gone, so no later client
                // takes its place.
                if (followed == noneYet)
                    followed = connection;
            }
        }

        // Hang-ups and errors go to receive too, where recv returns zero or less and the
        // connection is closed and removed.
        for (size_t i = 1; i < entries.size(); ++i)
            if ((entries[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                receive (entries[i].fd);
    }
}

void SilentServer::receive (int connection)
{
    char buffer[4096];
    const auto numRead = ::recv (connection, buffer, sizeof (buffer), 0);

    const std::lock_guard<std::mutex> guard (lock);

    if (numRead <= 0)
    {
        // The client gave up; its connection goes.
        for (auto it = connections.begin(); it != connections.end(); ++it)
        {
            if (*it == connection)
            {
                if (followed == connection)
                    followed = gone;

                ::close (connection);
                connections.erase (it);
                break;
            }
        }

        return;
    }

    // Only the first client is followed.
    if (connection != followed)
        return;

    // Bytes after the tunnel opened count as sent through it and are not added to firstRequest.
    if (tunnelOpen)
    {
        sentThroughTunnel = true;
    }
    else
    {
        firstRequest.append (buffer, (size_t) numRead);

        // A proxy request ends with an empty line; only then is the tunnel answered as opened.
        if (behaviour == Behaviour::tunnelsIntoSilence && firstRequest.find ("\r\n\r\n") != std::string::npos)
        {
            const std::string opened ("HTTP/1.1 200 Connection established\r\n\r\n");
            // MSG_NOSIGNAL keeps a departed client from raising SIGPIPE; the tunnel counts as open
            // only when the whole reply went out.
            tunnelOpen = ::send (connection, opened.data(), opened.size(), MSG_NOSIGNAL) == (ssize_t) opened.size();
        }
    }

    changed.notify_all();
}
