#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP listener on 127.0.0.1 standing for a site or a proxy that a real
// network leaves hanging. Whatever comes in is never answered.
class SilentServer
{
public:
    enum class Behaviour
    {
        acceptsAndNeverAnswers, // takes the connection, reads, sends nothing
        tunnelsIntoSilence,     // a proxy: opens the asked-for tunnel, then sends nothing through it
        dropsConnections        // takes no connection: its queue is full, so the packets are dropped, as by a firewall
    };

    explicit SilentServer (Behaviour);
    ~SilentServer();

    SilentServer (const SilentServer&) = delete;
    SilentServer& operator= (const SilentServer&) = delete;

    // "127.0.0.1:<port>"
    std::string getAddress() const;

    // Waits until a client is stuck here: it has sent something (through the
    // tunnel, once open), or its packets were dropped. False when none was
    // within timeoutMs.
    bool waitForStuckClient (int timeoutMs);

    // The first line the first client sent ("CONNECT host:port HTTP/1.1" for
    // a proxy), once it has come in whole.
    std::string getFirstLine() const;

private:
    void run();
    void receive (int connection);
    bool isStuck() const;

    const Behaviour behaviour;
    int listener = -1;
    int filler = -1;
    int port = 0;
    long long overflowsAtStart = 0;

    mutable std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    std::string firstRequest;
    bool tunnelOpen = false;
    bool sentThroughTunnel = false;
    std::vector<int> connections;

    static constexpr int noneYet = -1, gone = -2;
    int followed = noneYet;     // the first client's connection

    std::thread thread;
};
