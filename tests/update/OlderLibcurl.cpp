#include "OlderLibcurl.h"

// The definition below replaces libcurl's macro of the same name.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>

namespace
{
    std::atomic<bool> older { false };
    std::atomic<int> numRefusals { 0 };

    using SetOption = CURLcode (*) (CURL*, CURLoption, ...);
}

OlderLibcurl::Scope::Scope()  { older = true; }
OlderLibcurl::Scope::~Scope() { older = false; }

int OlderLibcurl::getNumRefusals()
{
    return numRefusals;
}

// Every option's value is a long, a pointer or a curl_off_t, each passed as
// one 64-bit word on x86-64, so it is handed on as one.
extern "C" CURLcode curl_easy_setopt (CURL* handle, CURLoption option, ...)
{
    static const auto libcurls = reinterpret_cast<SetOption> (::dlsym (RTLD_NEXT, "curl_easy_setopt"));

    // libcurl's own declaration fixes the enum before the dots.
   #if defined (__clang__)
    #pragma clang diagnostic push
    #pragma clang diagnostic ignored "-Wvarargs"
   #endif
    va_list arguments;
    va_start (arguments, option);
    void* const value = va_arg (arguments, void*);
    va_end (arguments);
   #if defined (__clang__)
    #pragma clang diagnostic pop
   #endif

    if (older && option == CURLOPT_QUICK_EXIT)
    {
        ++numRefusals;
        return CURLE_UNKNOWN_OPTION;
    }

    return libcurls (handle, option, value);
}
