#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

// One web GET, done with libcurl on the calling thread, that another thread
// may cancel at any moment: the cancel wakes the request wherever it waits
// (name lookup, connection, proxy, TLS handshake, reply), and fetch returns
// at once. Proxies are taken from the environment (http_proxy, https_proxy,
// no_proxy) as libcurl does; redirects are followed, but only to the scheme
// of the address asked for; TLS is verified.
class CancellableRequest
{
public:
    CancellableRequest() = default;
    CancellableRequest (const CancellableRequest&) = delete;
    CancellableRequest& operator= (const CancellableRequest&) = delete;

    // Sets libcurl (and the TLS and SSH libraries it starts) up for the whole
    // process, once; fetch does it too. Whoever calls it first decides when
    // those libraries' exit handlers run: after every exit handler registered
    // later, so an owner of requests made after this call can still cancel
    // and join them at exit.
    static bool prepareLibcurl();

    // The body of a successful reply (status 200-299) to a GET for url, at
    // most maxBytes of it, or an empty text when the request fails, is
    // cancelled, or gets any other status. The whole request, redirects
    // included, is given up after 10 s.
    juce::String fetch (const juce::URL& url, size_t maxBytes);

    // Any thread, once fetch has started or before; fetch then returns an
    // empty text. The cancel itself never waits, and fetch returns at once
    // too, except with a libcurl older than 7.87 (or one that could not be
    // kept loaded): then fetch first waits for a name lookup still running,
    // so that no thread of libcurl's is left on the request once it returns.
    void cancel();

    // Runs work unless the request is cancelled; a cancel waits until work
    // has returned, so once cancel returns, work is never started.
    void runUnlessCancelled (const std::function<void()>& work);

private:
    std::mutex lock;
    void* waitingIn = nullptr;   // the libcurl multi handle fetch waits in, while it exists
    std::atomic<bool> cancelled { false };
};
