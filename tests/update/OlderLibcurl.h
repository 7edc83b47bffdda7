#pragma once

// Makes the libcurl in use look older than 7.87 to this test program, which
// takes libcurl's curl_easy_setopt through its own: while a Scope lives,
// CURLOPT_QUICK_EXIT is an unknown option, as it is there. Every other call
// goes through unchanged.
namespace OlderLibcurl
{
    struct Scope
    {
        Scope();
        ~Scope();
    };

    // How often CURLOPT_QUICK_EXIT was refused so far.
    int getNumRefusals();
}
