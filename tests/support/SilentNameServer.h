#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

// A name server on a loopback address (port 53) that takes queries and
// answers none, as a name server behind a broken network. Released, it
// refuses every query at once, those it holds included, so that waiting
// lookups end. Port 53 needs root; see isListening.
class SilentNameServer
{
public:
    explicit SilentNameServer (const std::string& address);
    ~SilentNameServer();

    SilentNameServer (const SilentNameServer&) = delete;
    SilentNameServer& operator= (const SilentNameServer&) = delete;

    bool isListening() const { return udpSocket >= 0; }

    // Waits until a query has come in; false when none did within timeoutMs.
    bool waitForQuery (int timeoutMs);

    void release();

private:
    struct Query
    {
        std::vector<unsigned char> bytes;
        sockaddr_in from {};
    };

    void run();
    void refuse (Query&) const;

    int udpSocket = -1;

    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    bool released = false;
    int numQueries = 0;
    std::vector<Query> held;

    std::thread thread;
};
