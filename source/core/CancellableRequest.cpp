#include "CancellableRequest.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>

namespace
{
    constexpr long connectionTimeoutSeconds = 10;
    constexpr long lowSpeedBytesPerSecond = 100;
    constexpr long maxRedirects = 5;

    // Longest single wait; a cancel wakes it earlier.
    constexpr int pollSliceMs = 1000;

    //==============================================================================
    // A cancel must not wait for a name lookup that hangs (a name server that
    // never answers holds it for tens of seconds). Told to leave it
    // (CURLOPT_QUICK_EXIT), libcurl lets the lookup finish on a thread of its
    // own, which then runs libcurl's code. So libcurl is kept loaded for the
    // rest of the process, even once the module that uses it is unloaded.
    // True when it is, so lookups may be left behind.
    bool keepLibcurlLoaded()
    {
        Dl_info info {};

        if (dladdr (reinterpret_cast<const void*> (&curl_multi_init), &info) == 0 || info.dli_fname == nullptr)
            return false;

        // Never closed: this handle is what keeps it.
        return dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }

    struct Libcurl
    {
        bool ready = false;
        bool mayLeaveLookups = false;
    };

    // Once per process. libcurl's process-wide state is never released: a
    // lookup left behind may still use it.
    const Libcurl& getLibcurl()
    {
        static const Libcurl libcurl = []
        {
            Libcurl l;
            l.mayLeaveLookups = keepLibcurlLoaded();
            l.ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
            return l;
        }();

        return libcurl;
    }

    //==============================================================================
    // One transfer in a multi handle of its own, taken apart in the order
    // libcurl asks for.
    struct Transfer
    {
        Transfer() = default;
        Transfer (const Transfer&) = delete;
        Transfer& operator= (const Transfer&) = delete;

        ~Transfer()
        {
            if (added)
                curl_multi_remove_handle (multi, easy);

            if (easy != nullptr)
                curl_easy_cleanup (easy);

            if (multi != nullptr)
                curl_multi_cleanup (multi);
        }

        CURLM* const multi = curl_multi_init();
        CURL* const easy = curl_easy_init();
        bool added = false;
    };

    struct Body
    {
        std::string bytes;
        size_t limit = 0;

        bool isFull() const { return bytes.size() >= limit; }
    };

    // Taking fewer bytes than offered ends the transfer: the rest is not wanted.
    size_t collect (char* data, size_t size, size_t count, void* userData)
    {
        auto& body = *static_cast<Body*> (userData);
        const auto taken = std::min (size * count, body.limit - body.bytes.size());
        body.bytes.append (data, taken);
        return taken;
    }

    bool setOptions (const Transfer& transfer, const juce::String& address, const juce::String& userAgent,
                     Body& body, bool mayLeaveLookup)
    {
        auto* const easy = transfer.easy;

        return curl_easy_setopt (easy, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_MAXREDIRS, maxRedirects) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT, connectionTimeoutSeconds) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, connectionTimeoutSeconds) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEDATA, &body) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, mayLeaveLookup ? 1L : 0L) == CURLE_OK;
    }

    // The transfer's outcome once libcurl reports it done.
    CURLcode getOutcome (const Transfer& transfer)
    {
        int numLeft = 0;

        while (auto* message = curl_multi_info_read (transfer.multi, &numLeft))
            if (message->msg == CURLMSG_DONE && message->easy_handle == transfer.easy)
                return message->data.result;

        return CURLE_FAILED_INIT;
    }
}

//==============================================================================
juce::String CancellableRequest::fetch (const juce::URL& url, size_t maxBytes)
{
    const auto& libcurl = getLibcurl();

    if (! libcurl.ready)
        return {};

    Transfer transfer;
    Body body;
    body.limit = maxBytes;
    // What the server has always seen of us.
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

    if (transfer.multi == nullptr || transfer.easy == nullptr
         || ! setOptions (transfer, url.toString (true), userAgent, body, libcurl.mayLeaveLookups)
         || curl_multi_add_handle (transfer.multi, transfer.easy) != CURLM_OK)
        return {};

    transfer.added = true;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (cancelled)
            return {};

        waitingIn = transfer.multi;
    }

    // Before the transfer is taken apart, so a cancel never wakes a freed handle.
    const juce::ScopeGuard stopWaiting { [this]
    {
        const std::lock_guard<std::mutex> guard (lock);
        waitingIn = nullptr;
    } };

    for (;;)
    {
        int numRunning = 0;

        if (cancelled || curl_multi_perform (transfer.multi, &numRunning) != CURLM_OK)
            return {};

        if (numRunning == 0)
            break;

        if (curl_multi_poll (transfer.multi, nullptr, 0, pollSliceMs, nullptr) != CURLM_OK)
            return {};
    }

    const auto outcome = getOutcome (transfer);
    const bool answered = outcome == CURLE_OK || (outcome == CURLE_WRITE_ERROR && body.isFull());

    if (cancelled || ! answered) // a body cut off is no answer
        return {};

    return juce::String::createStringFromData (body.bytes.data(), (int) body.bytes.size());
}

void CancellableRequest::cancel()
{
    const std::lock_guard<std::mutex> guard (lock);
    cancelled = true;

    if (waitingIn != nullptr)
        curl_multi_wakeup (static_cast<CURLM*> (waitingIn));
}
