// A host loads the plug-in whatever the settings folder holds, and a hostile
// state cannot show the host parameter values outside 0..1.

#include "HostedPlugin.h"
#include "ParameterIndex.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Our blob inside the host's saved state, as a document.
    std::unique_ptr<juce::XmlElement> pluginDocument (const juce::MemoryBlock& hostState)
    {
        const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        const auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;

        if (component == nullptr)
            return {};

        juce::MemoryBlock data;
        data.fromBase64Encoding (component->getAllSubText());
        return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    }

    // Replaces our blob inside the host's saved state by one built from document.
    juce::MemoryBlock withPluginDocument (const juce::MemoryBlock& hostState, const juce::XmlElement& document)
    {
        auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;

        if (component == nullptr)
            return {};

        // The component's state starts with our blob: magic, length, text, zero.
        juce::MemoryBlock old;
        old.fromBase64Encoding (component->getAllSubText());
        const auto oldSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (old.getData()) + 4);

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (document, state);
        state.append (static_cast<const char*> (old.getData()) + oldSize, old.getSize() - oldSize);

        component->deleteAllTextElements();
        component->addTextElement (state.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*host, result);
        return result;
    }
}

TEST (HostedPlugin, LoadsWhateverTheSettingsFolderHolds)
{
    const auto folder = ScratchSettings::folder();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Each of these stopped the host: waiting in open() for ever, reading
    // until the memory ran out, looping for ever in the XML parser.
    const auto fifo = folder.getChildFile ("Settings.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("/dev/zero", folder.getChildFile ("tmp.bin").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (folder.getChildFile ("MidiMap.xml").replaceWithText ("<ZK417MIDIMAP><?note?>learnt</ZK417MIDIMAP>"));

    // A reader waiting in open() for ever (the fault) is released after a
    // while, so that the test can end and report it.
    std::atomic<bool> created { false }, hadToRelease { false };
    std::thread watchdog ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

        while (! created)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

            if (std::chrono::steady_clock::now() > deadline)
            {
                const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

                if (fd >= 0)
                {
                    hadToRelease = true;
                    ::close (fd);
                }
            }
        }
    });

    auto plugin = HostedPlugin::create();
    created = true;
    watchdog.join();

    EXPECT_FALSE (hadToRelease) << "the host waited for ever";
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getParameters()[0]->getName (32), "Input Left");
    plugin->releaseResources();
    plugin.reset();

    EXPECT_TRUE (folder.getChildFile ("Settings.unusable-1.xml").exists());
    EXPECT_TRUE (folder.getChildFile ("MidiMap.unusable-1.xml").existsAsFile());
    EXPECT_EQ (folder.getChildFile ("tmp.bin").loadFileAsString(), juce::Time::getCurrentTime().toString (true, false));
}

// A ValueMidi far outside the range reached the parameter: the host was told
// normalised values such as 1.69e7 and -0.039. JUCE's VST3 hosting then
// clamps them and hands them back, so the plug-in ended at the extremes
// (127 and 0) where values that never reach the engine should leave the
// parameter at its default.
TEST (HostedPlugin, AHostileStateTellsTheHostOnlyValuesFromZeroToOne)
{
    struct HostView : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override   { outside += (value < 0.0f || value > 1.0f) ? 1 : 0; ++told; }
        void parameterGestureChanged (int, bool) override         {}
        std::atomic<int> outside { 0 }, told { 0 };
    };

    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto document = juce::parseXML ("<ZK417EX9PRESET><PROGRAM NAME=\"x\" NUMBER=\"0\"/>"
                                    "<PARAM ID=\"rpt_rate\" ValueMidi=\"2147483647\"/><PARAM ID=\"intensity\" ValueMidi=\"-5\"/>"
                                    "<PARAM ID=\"sync_sw\" ValueMidi=\"5\"/></ZK417EX9PRESET>");
    const auto hostile = withPluginDocument (state, *document);
    ASSERT_GT (hostile.getSize(), 0u);

    HostView host;
    const auto& parameters = plugin->getParameters();

    for (int i = 0; i < numParameters; ++i)
        parameters[i]->addListener (&host);

    plugin->setStateInformation (hostile.getData(), (int) hostile.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    for (int i = 0; i < numParameters; ++i)
        parameters[i]->removeListener (&host);

    EXPECT_GT (host.told.load(), 0);
    EXPECT_EQ (host.outside.load(), 0);

    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_GE (parameters[i]->getValue(), 0.0f) << i;
        EXPECT_LE (parameters[i]->getValue(), 1.0f) << i;
    }

    EXPECT_FLOAT_EQ (parameters[ParameterIndex::syncSwitch]->getValue(), 1.0f) << "sync_sw";

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto savedDocument = pluginDocument (saved);
    ASSERT_NE (savedDocument, nullptr);

    const struct { int index; const char* id; int value; } expected[] = {
        { ParameterIndex::repeatRate, "rpt_rate", 64 }, { ParameterIndex::intensity, "intensity", 64 },
        { ParameterIndex::syncSwitch, "sync_sw", 1 },
    };

    for (const auto& e : expected)
    {
        const auto* param = savedDocument->getChildElement (e.index + 1);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getStringAttribute ("ID"), e.id);
        EXPECT_EQ (param->getIntAttribute ("ValueMidi"), e.value) << e.id;
    }

    plugin->releaseResources();
}
