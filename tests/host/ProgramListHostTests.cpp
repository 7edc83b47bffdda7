// What a VST3 host's program list shows when another copy of the plug-in
// (another instance, a standalone program) stores a program.

#include "HostedPlugin.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wshadow-field-in-constructor")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>
#include <string>

namespace
{
    constexpr size_t recordSize = 6696;
    constexpr size_t nameOffset = 8, secondNameOffset = 136, nameSize = 128;

    juce::File bankFile()
    {
        return ScratchSettings::file ("ZK417_DefaultBank.ZK417Bank");
    }

    // Writes a new name into a record of the shared bank file, as another
    // copy's store does: the whole file replaced.
    void storeNameElsewhere (int number, const std::string& name)
    {
        auto bank = ScratchSettings::readBytes (bankFile());
        ASSERT_EQ (bank.size(), 128 * recordSize);

        for (const auto offset : { nameOffset, secondNameOffset })
        {
            auto* field = &bank[(size_t) number * recordSize + offset];
            std::memset (field, 0, nameSize);
            std::memcpy (field, name.data(), name.size());
        }

        ScratchSettings::writeBytes (bankFile(), bank);
    }

    bool runMessagesUntil (const std::function<bool()>& condition, int maxMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        return condition();
    }
}

// JUCE's host, like others, keeps the program names it read when it loaded
// the plug-in, until the plug-in says that its program list changed; JUCE's
// VST3 wrapper never says so by itself. An instance running while another
// copy stores a program showed the old name until it was loaded again.
TEST (HostedPlugin, TheProgramListShowsWhatAnotherCopyStored)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getProgramName (1), "EchoGamma");

    storeNameElsewhere (1, "Stored by another copy");

    EXPECT_TRUE (runMessagesUntil ([&] { return plugin->getProgramName (1) == "Stored by another copy"; }, 3000));
    EXPECT_EQ (plugin->getProgramName (2), "Practically digital");

    plugin->releaseResources();
}

// The notice names the program list by its id: the one the wrapper announces.
TEST (HostedPlugin, TheProgramListHasTheIdTheNoticeNames)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    plugin->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    Steinberg::Vst::ProgramListInfo info {};
    EXPECT_EQ (units->getProgramListCount(), 1);
    EXPECT_EQ (units->getProgramListInfo (0, info), Steinberg::kResultTrue);
    EXPECT_EQ (info.id, (Steinberg::Vst::ProgramListID) 0x70727374);
    EXPECT_EQ (info.programCount, 128);
    units->release();

    plugin->releaseResources();
}
