#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP server on 127.0.0.1 for the update check's tests. It serves one
// connection at a time: reads the request, then answers with the next body
// of its list (cycling), unless its answers are held back. A body that starts
// with "HTTP/" is sent as the whole response, status line and headers
// included. Answers may be paced like a slow site's.
class LoopbackServer
{
public:
    explicit LoopbackServer (std::vector<std::string> bodies);
    ~LoopbackServer();

    // "http://127.0.0.1:<port>"
    std::string getUrl() const;
    int getPort() const { return port; }

    // The address of a port where nothing listens.
    static std::string getUnusedUrl();

    // Whole responses to serve: a status line ("404 Not Found") with a body,
    // and a redirect.
    static std::string respond (const std::string& statusLine, const std::string& body);
    static std::string redirectTo (const std::string& location);

    // While held, a received request waits for its answer.
    void holdAnswers();
    void releaseAnswers();

    // Each answer starts delayMs after its request and, when bytesPerSecond
    // is not 0, trickles at that rate.
    void setPace (int delayMs, int bytesPerSecond);

    // Waits until this many requests have come in (a held one counts).
    void waitForRequests (int count);

    int getNumRequests() const;
    std::string getLastRequestLine() const;

private:
    void run();
    void serve (int connection);
    bool send (int connection, const std::string& response);

    int listener = -1;
    int port = 0;
    std::vector<std::string> bodies;

    mutable std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool stopping = false;
    int answerDelayMs = 0;
    int answerBytesPerSecond = 0;
    int numRequests = 0;
    std::string lastRequestLine;

    std::thread thread;
};
