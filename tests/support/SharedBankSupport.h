#pragma once

#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "ProgramTestSupport.h"
#include "UpdateCheck.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Helpers for tests of the default bank file that every copy shares.
namespace SharedBankSupport
{
    // Today's stamp in place, so that the copies built here start no update check.
    inline void writeTodaysStamp()
    {
        ScratchSettings::writeBytes (ScratchSettings::file ("tmp.bin"), UpdateCheck::getTodayText().toStdString());
    }

    inline juce::File bankFile()
    {
        return ScratchSettings::file ("ZK417_DefaultBank.ZK417Bank");
    }

    // The name of a record of the default bank file.
    inline juce::String nameInFile (int number)
    {
        const auto bytes = ProgramTestSupport::fileBytes (bankFile());

        if (bytes.getSize() != sizeof (ProgramBank))
            return "(no bank file)";

        return ProgramTestSupport::nameOf (static_cast<const ProgramBank*> (bytes.getData())->programs[number]);
    }

    // The name of a record as the copy holds it, without reading the file again.
    inline juce::String nameHeld (Zk417_ex9AudioProcessor& processor, int number)
    {
        return ProgramTestSupport::nameOf (ProgramRecordsProbe (processor).bank[number]);
    }

    // Stores a program whose intensity tells the copy that stored it.
    inline bool storeMarked (Zk417_ex9AudioProcessor& processor, int number, const juce::String& name, int intensity)
    {
        ProgramTestSupport::setLiveValue (processor, ParameterIndex::intensity, intensity);
        return processor.storeProgram (number, name);
    }

    // Lets the message loop run (the copies' watches look at the file) until
    // the condition holds or the time is up; returns the condition.
    inline bool runMessagesUntil (const std::function<bool()>& condition, int maxMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        return condition();
    }

    // Ways a sync tool or a crash leaves the bank file: gone, or there but
    // no bank any more.
    struct Loss
    {
        const char* what;
        bool deleted;
        std::function<std::string (const std::string& bank)> damage;
    };

    inline std::vector<Loss> losses()
    {
        return {
            { "deleted",          true,  nullptr },
            { "cut short",        false, [] (const std::string& bank) { return bank.substr (0, 75 * sizeof (ProgramRecord) + 100); } },
            { "one byte too long", false, [] (const std::string& bank) { return bank + "x"; } },
            { "garbage",          false, [] (const std::string& bank) { return std::string (bank.size(), '\xa5'); } },
        };
    }

    // Does to the bank file what the loss says; returns what it left there.
    inline std::string inflict (const Loss& loss)
    {
        if (loss.deleted)
        {
            bankFile().deleteFile();
            return {};
        }

        const auto damaged = loss.damage (ScratchSettings::readBytes (bankFile()));
        ScratchSettings::writeBytes (bankFile(), damaged);
        return damaged;
    }

    class Fixture : public ScratchSettings::Fixture
    {
    protected:
        void SetUp() override
        {
            ScratchSettings::Fixture::SetUp();
            writeTodaysStamp();
        }
    };
}
