#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

// One web GET, done with libcurl on the calling thread, that another thread
// may cancel at any moment: the cancel wakes the request wherever it waits
// (name lookup, connection, proxy, TLS handshake, reply), and fetch returns
// at once. Proxies are taken from the environment (http_proxy, https_proxy,
// no_proxy) as libcurl does; redirects are followed; TLS is verified.
class CancellableRequest
{
public:
    CancellableRequest() = default;
    CancellableRequest (const CancellableRequest&) = delete;
    CancellableRequest& operator= (const CancellableRequest&) = delete;

    // The body of a GET for url, at most maxBytes of it, or an empty text when
    // the request fails or is cancelled. Gives up when no connection is made
    // within 10 s (name lookup included) or the server sends less than 100
    // bytes a second for 10 s.
    juce::String fetch (const juce::URL& url, size_t maxBytes);

    // Any thread, once fetch has started or before; fetch then returns an
    // empty text.
    void cancel();

private:
    std::mutex lock;
    void* waitingIn = nullptr;   // the libcurl multi handle fetch waits in, while it exists
    std::atomic<bool> cancelled { false };
};
