#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace
{
    int openListener (int& port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);

        if (fd < 0)
            throw std::runtime_error ("socket");

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port zero lets the system pick a free port; getsockname then reads back the one chosen.
        address.sin_port = 0;

        socklen_t length = sizeof (address);

        if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
             || ::listen (fd, 8) != 0
             || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        {
            ::close (fd);
            throw std::runtime_error ("bind/listen");
        }

        port = ntohs (address.sin_port);
        return fd;
    }

    // Waits for fd to become readable for at most a short while, so that the
    // server thread notices a stop request.
    bool waitReadable (int fd)
    {
        pollfd entry { fd, POLLIN, 0 };
        return ::poll (&entry, 1, 20) > 0;
    }
}

LoopbackServer::LoopbackServer (std::vector<std::string> bodiesToServe)
    : bodies (std::move (bodiesToServe))
{
    listener = openListener (port);
    thread = std::thread ([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock so that a serve() waiting on the condition variable cannot miss it;
        // notify_all then wakes any hold, delay or pacing wait before the join.
        stopping = true;
    }

    changed.notify_all();
    thread.join();
    ::close (listener);
}

std::string LoopbackServer::getUrl() const
{
    return "http://127.0.0.1:" + std::to_string (port);
}

std::string LoopbackServer::getUnusedUrl()
{
    int unusedPort = 0;
    ::close (openListener (unusedPort));
    return "http://127.0.0.1:" + std::to_string (unusedPort);
}

std::string LoopbackServer::respond (const std::string& statusLine, const std::string& body)
{
    // Content-Length and Connection: close together tell the client where the body ends.
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string (body.size())
             + "\r\nConnection: close\r\n\r\n" + body;
}

std::string LoopbackServer::redirectTo (const std::string& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

void LoopbackServer::holdAnswers()
{
    const std::lock_guard<std::mutex> guard (lock);
    holding = true;
}

void LoopbackServer::releaseAnswers()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        holding = false;
    }

    changed.notify_all();
}

void LoopbackServer::setPace (int delayMs, int bytesPerSecond)
{
    const std::lock_guard<std::mutex> guard (lock);
    answerDelayMs = delayMs;
    answerBytesPerSecond = bytesPerSecond;
}

void LoopbackServer::waitForRequests (int count)
{
    std::unique_lock<std::mutex> guard (lock);
    // Waits with no timeout, so a test blocks until enough requests have arrived.
    changed.wait (guard, [&] { return numRequests >= count; });
}

int LoopbackServer::getNumRequests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return numRequests;
}

std::string LoopbackServer::getLastRequestLine() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return lastRequestLine;
}

void LoopbackServer::run()
{
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);

            if (stopping)
                return;
        }

        if (! waitReadable (listener))
            continue;

        const int connection = ::accept (listener, nullptr, nullptr);

        if (connection >= 0)
        {
            // Connections are served one at a time; the next accept waits until this one is
            // answered or dropped.
            serve (connection);
            ::close (connection);
        }
    }
}

void LoopbackServer::serve (int connection)
{
    std::string request;

    // Only the headers are read, up to the blank line; anything after them is ignored.
    while (request.find ("\r\n\r\n") == std::string::npos)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);

            if (stopping)
                return;
        }

        if (! waitReadable (connection))
            continue;

        char buffer[1024];
        const auto numRead = ::recv (connection, buffer, sizeof (buffer), 0);

        if (numRead <= 0)
            return;

        request.append (buffer, (size_t) numRead);
    }

    std::string body;
    int bytesPerSecond = 0;

    {
        std::unique_lock<std::mutex> guard (lock);
        lastRequestLine = request.substr (0, request.find ("\r\n"));
        // Bodies are used in turn: with two bodies, requests 0, 1 and 2 get bodies 0, 1 and 0.
        // With no bodies the answer is empty.
        body = bodies.empty() ? std::string() : bodies[(size_t) numRequests % bodies.size()];
        ++numRequests;
        // Wakes waitForRequests as soon as the request is counted, before any hold or delay.
        changed.notify_all();

        changed.wait (guard, [this] { return ! holding || stopping; });
        // Returns at once when the delay is zero; a stop cuts the delay short.
        changed.wait_for (guard, std::chrono::milliseconds (answerDelayMs), [this] { return stopping; });
        // Read after the waits, so a pace set while answers were held still applies.
        bytesPerSecond = answerBytesPerSecond;

        if (stopping)
            return;
    }

    // A body that already starts with a status line, such as one from respond or redirectTo, goes
    // out as it stands; any other body is wrapped in a 200 text/plain answer.
    const auto response = body.rfind ("HTTP/", 0) == 0
                            ? body
                            : "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                + std::to_string (body.size()) + "\r\nConnection: close\r\n\r\n" + body;

    if (bytesPerSecond == 0)
    {
        send (connection, response);
        return;
    }

    // A tenth of a second's worth at a time.
    const auto chunk = (size_t) std::max (1, bytesPerSecond / 10);

    // For example, 1000 bytes a second sends 100 bytes every 100 ms; below 10 bytes a second the
    // chunk is one byte, so the rate comes out at 10 bytes a second.
    for (size_t sent = 0; sent < response.size(); sent += chunk)
    {
        if (! send (connection, response.substr (sent, chunk)))
            return;

        std::unique_lock<std::mutex> guard (lock);

        // A stop during the pause ends the answer part way.
        if (changed.wait_for (guard, std::chrono::milliseconds (100), [this] { return stopping; }))
            return;
    }
}

bool LoopbackServer::send (int connection, const std::string& response)
{
    for (size_t sent = 0; sent < response.size();)
    {
        // A send may write only part of what it is given, so the loop continues from where it left
        // off; MSG_NOSIGNAL makes writing to a closed client an error return instead of a SIGPIPE.
        const auto numSent = ::send (connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);

        if (numSent <= 0)
            return false;

        sent += (size_t) numSent;
    }

    return true;
}
