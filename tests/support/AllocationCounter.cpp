/*
 * Replaces the C allocation functions and the global operator new and delete so that every
 * allocation passes through note() before it reaches glibc's own entry points. Counting is per
 * thread: a Scope resets the calling thread's count and turns counting on, count() reads it, and
 * the destructor turns counting off. Scopes do not nest: opening one resets the count, and closing
 * any stops counting on that thread. Memory freed is never counted.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

extern "C"
{
    // These are glibc's own entry points, called directly so that the replacements below do not
    // call themselves.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    // Replaced here; glibc declares it only in <malloc.h>.
    void* memalign (size_t, size_t);
}

namespace
{
    // Each thread has its own flag and count, so allocations on other threads never show in a
    // scope.
    thread_local bool counting = false;
    thread_local long allocations = 0;

    inline void note()
    {
        if (counting)
            ++allocations;
    }
}

extern "C"
{
    void* malloc (size_t size)                    { note(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)      { note(); return __libc_calloc (count, size); }
    // Each realloc call counts as one, whether it grows, shrinks or starts from null.
    void* realloc (void* p, size_t size)          { note(); return __libc_realloc (p, size); }
    void* memalign (size_t alignment, size_t size) { note(); return __libc_memalign (alignment, size); }
    void free (void* p)                           { __libc_free (p); }
}

namespace
{
    // A zero-size request asks for one byte, so new still returns a usable non-null pointer. A
    // null result from malloc becomes bad_alloc.
    void* allocate (std::size_t size)
    {
        if (void* p = malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

// The sized forms are declared by <new> only where sized deallocation is on.
#if ! defined (__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
// The nothrow forms return malloc's null instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept                                 { free (p); }
void operator delete[] (void* p) noexcept                               { free (p); }
// The sized forms ignore the size, since free needs none.
void operator delete (void* p, std::size_t) noexcept                    { free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { free (p); }

namespace AllocationCounter
{
    // The count is reset before counting starts, so the scope sees only its own allocations.
    Scope::Scope()
    {
        allocations = 0;
        counting = true;
    }

    Scope::~Scope()
    {
        counting = false;
    }

    long Scope::count() const
    {
        return allocations;
    }
}
