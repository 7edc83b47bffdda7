/*
 * Keeps a counted reference to the host's component handler under a mutex and uses it to tell the
 * host that the program list changed. Each method swaps or copies the pointer under the lock and
 * calls addRef or release outside it. tellNamesChanged holds its own reference, so a handler
 * swapped out meanwhile stays alive until the call ends.
 */
#include "HostProgramNames.h"

#include <juce_core/juce_core.h>

// The SDK's headers, as JUCE ships them, shadow names of their own.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wshadow-field-in-constructor")
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

HostProgramNames::~HostProgramNames()
{
    // Drops the reference still held.
    setComponentHandler (nullptr);
}

void HostProgramNames::setComponentHandler (Steinberg::FUnknown* handler)
{
    // addRef comes before the old handler is released, so passing the handler already held never
    // frees it.
    if (handler != nullptr)
        handler->addRef();

    Steinberg::FUnknown* previous = nullptr;

    {
        const std::lock_guard<std::mutex> lock (access);
        previous = componentHandler;
        componentHandler = handler;
    }

    if (previous != nullptr)
        previous->release();
}

void HostProgramNames::tellNamesChanged()
{
    Steinberg::FUnknown* handler = nullptr;

    {
        const std::lock_guard<std::mutex> lock (access);
        handler = componentHandler;

        if (handler != nullptr)
            handler->addRef();
    }

    if (handler == nullptr)
        return;

    // The host is called without the lock held: it may call back.
    Steinberg::Vst::IUnitHandler* unitHandler = nullptr;

    if (handler->queryInterface (Steinberg::Vst::IUnitHandler_iid, reinterpret_cast<void**> (&unitHandler)) == Steinberg::kResultOk
        && unitHandler != nullptr)
    {
        // kAllProgramInvalid asks the host to read every program's name again, not just one.
        unitHandler->notifyProgramListChange (static_cast<Steinberg::Vst::ProgramListID> (programListId),
                                              Steinberg::Vst::kAllProgramInvalid);
        unitHandler->release();
    }

    handler->release();
}
