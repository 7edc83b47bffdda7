// A host loads the plug-in whatever the settings folder holds, and a hostile
// state cannot show the host parameter values outside 0..1.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::File settingsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                 .getChildFile ("Vardelo").getChildFile ("ZK-417 Ex9");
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
    const auto folder = settingsFolder();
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
// normalised values such as 1.69e7 and -0.039.
TEST (HostedPlugin, AHostileStateShowsTheHostOnlyValuesFromZeroToOne)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto document = juce::parseXML ("<ZK417EX9PRESET><PROGRAM NAME=\"x\" NUMBER=\"0\"/>"
                                    "<PARAM ID=\"rpt_rate\" ValueMidi=\"2147483647\"/><PARAM ID=\"intensity\" ValueMidi=\"-5\"/>"
                                    "<PARAM ID=\"sync_sw\" ValueMidi=\"5\"/></ZK417EX9PRESET>");
    const auto hostile = withPluginDocument (state, *document);
    ASSERT_GT (hostile.getSize(), 0u);

    plugin->setStateInformation (hostile.getData(), (int) hostile.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    for (auto* parameter : plugin->getParameters())
    {
        EXPECT_GE (parameter->getValue(), 0.0f) << parameter->getName (32);
        EXPECT_LE (parameter->getValue(), 1.0f) << parameter->getName (32);
    }

    EXPECT_FLOAT_EQ (plugin->getParameters()[12]->getValue(), 1.0f) << "sync_sw";
    plugin->releaseResources();
}
