// Prints the heap memory one engine holds once built, at 44.1 and 48 kHz:
//   zk417_engine_memory
// The engine allocates only while it is built; this program replaces
// operator new and delete to sum the usable size of every block it holds.

#include "TapeEchoEngine.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
    std::size_t heldBytes = 0;

    void* allocate (std::size_t size)
    {
        if (void* p = std::malloc (size == 0 ? 1 : size))
        {
            heldBytes += malloc_usable_size (p);
            return p;
        }

        throw std::bad_alloc();
    }

    void release (void* p) noexcept
    {
        if (p != nullptr)
            heldBytes -= malloc_usable_size (p);

        std::free (p);
    }
}

// The sized forms are declared by <new> only where sized deallocation is on.
#if ! defined (__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

void* operator new (std::size_t size)                  { return allocate (size); }
void* operator new[] (std::size_t size)                { return allocate (size); }
void operator delete (void* p) noexcept                { release (p); }
void operator delete[] (void* p) noexcept              { release (p); }
void operator delete (void* p, std::size_t) noexcept   { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

int main()
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        const auto before = heldBytes;
        auto engine = std::make_unique<TapeEchoEngine> (rate, 1);
        const auto bytes = heldBytes - before;
        std::printf ("engine at %.0f Hz holds %zu bytes (%.2f MB)\n", (double) rate, bytes, (double) bytes / 1.0e6);
    }

    return 0;
}
