#include "CancellableRequest.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace
{
    // The whole request, from the name lookup to the last byte of the last
    // redirect's reply.
    constexpr long wholeRequestMs = 10000;
    constexpr long lowSpeedBytesPerSecond = 100;
    constexpr long lowSpeedSeconds = 10;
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
    // lookup left behind may still use it. The global set-up also starts the
    // crypto libraries libcurl uses, which register exit handlers that tear
    // them down; it runs here, on the first caller's thread, and never on a
    // request's own thread while the process may already be ending.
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

    // Only the scheme asked for, in the request and in every redirect: a
    // redirect from an HTTPS site to plain HTTP (which anyone on the way can
    // answer) or to another protocol is not followed.
    bool allowOnlyScheme (CURL* easy, const juce::String& scheme)
    {
        if (scheme != "https" && scheme != "http")
            return false;

       #if LIBCURL_VERSION_NUM >= 0x075500
        const auto byName = curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, scheme.toRawUTF8());
        const auto redirectsByName = curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme.toRawUTF8());

        if (byName == CURLE_OK && redirectsByName == CURLE_OK)
            return true;

        if (byName != CURLE_UNKNOWN_OPTION && redirectsByName != CURLE_UNKNOWN_OPTION)
            return false;
       #endif

        // A libcurl older than the options by name (7.85) knows only the masks.
       #pragma GCC diagnostic push
       #pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        const long mask = scheme == "https" ? CURLPROTO_HTTPS : CURLPROTO_HTTP;
        return curl_easy_setopt (easy, CURLOPT_PROTOCOLS, mask) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS, mask) == CURLE_OK;
       #pragma GCC diagnostic pop
    }

    // Lets a cancel leave a hanging name lookup behind, where libcurl stays
    // loaded. A libcurl older than 7.87 does not know the option: the request
    // goes on without it, and a cancel then waits for the lookup on the
    // request's own thread (see the header).
    void leaveLookupsBehindWhenCancelled (CURL* easy, bool mayLeaveLookups)
    {
       #if LIBCURL_VERSION_NUM >= 0x075700
        if (mayLeaveLookups)
            curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L);
       #else
        juce::ignoreUnused (easy, mayLeaveLookups);
       #endif
    }

    bool setOptions (const Transfer& transfer, const juce::URL& url, const juce::String& userAgent, Body& body)
    {
        auto* const easy = transfer.easy;
        const auto address = url.toString (true);

        return curl_easy_setopt (easy, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK
            && allowOnlyScheme (easy, url.getScheme().toLowerCase())
            && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_MAXREDIRS, maxRedirects) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, wholeRequestMs) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEDATA, &body) == CURLE_OK;
    }

    bool isSuccess (const Transfer& transfer)
    {
        long status = 0;
        return curl_easy_getinfo (transfer.easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK
            && status >= 200 && status <= 299;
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
bool CancellableRequest::prepareLibcurl()
{
    return getLibcurl().ready;
}

juce::String CancellableRequest::fetch (const juce::URL& url, size_t maxBytes)
{
    const auto& libcurl = getLibcurl();

    if (! libcurl.ready)
        return {};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (wholeRequestMs);
    Transfer transfer;
    Body body;
    body.limit = maxBytes;
    // What the server has always seen of us.
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

    if (transfer.multi == nullptr || transfer.easy == nullptr
         || ! setOptions (transfer, url, userAgent, body))
        return {};

    leaveLookupsBehindWhenCancelled (transfer.easy, libcurl.mayLeaveLookups);

    if (curl_multi_add_handle (transfer.multi, transfer.easy) != CURLM_OK)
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

        // libcurl keeps the same bound; this one holds whatever it does.
        const auto msLeft = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

        if (msLeft <= 0)
            return {};

        if (curl_multi_poll (transfer.multi, nullptr, 0, (int) std::min<long long> (msLeft, pollSliceMs), nullptr) != CURLM_OK)
            return {};
    }

    const auto outcome = getOutcome (transfer);
    const bool received = outcome == CURLE_OK || (outcome == CURLE_WRITE_ERROR && body.isFull());

    // A body cut off is no answer, and neither is an error page.
    if (cancelled || ! received || ! isSuccess (transfer))
        return {};

    return juce::String::createStringFromData (body.bytes.data(), (int) body.bytes.size());
}

void CancellableRequest::runUnlessCancelled (const std::function<void()>& work)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! cancelled)
        work();
}

void CancellableRequest::cancel()
{
    const std::lock_guard<std::mutex> guard (lock);
    cancelled = true;

    if (waitingIn != nullptr)
        curl_multi_wakeup (static_cast<CURLM*> (waitingIn));
}
