#pragma once

// Counts heap allocations made by the calling thread while a scope is open:
// operator new and the C allocation functions (JUCE's containers allocate
// with malloc and realloc). Link AllocationCounter.cpp into a test program of
// its own: it replaces the program's allocation functions.
namespace AllocationCounter
{
    struct Scope
    {
        Scope();
        ~Scope();
        long count() const;

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };
}
