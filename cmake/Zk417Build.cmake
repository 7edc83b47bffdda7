# Shared compile settings for our own targets.

# Warnings for code we write; JUCE's sources are compiled without them.
function(zk417_enable_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Sanitizer flags, applied to every target of a sanitizer build tree.
if(ZK417_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -O1 -g -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(ZK417_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -O1 -g -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
elseif(NOT ZK417_SANITIZER STREQUAL "")
    message(FATAL_ERROR "ZK417_SANITIZER must be empty, thread or address")
endif()

find_program(ZK417_CCACHE ccache)
if(ZK417_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${ZK417_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${ZK417_CCACHE}")
endif()
