#include "PluginEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Some hosts build the editor where there is no display at all: plug-in
// scanners and validators on build machines, for one. ctest runs this
// program without DISPLAY, so JUCE finds no monitor.
TEST (HeadlessEditor, IsBuiltRunsAndGoesWithoutADisplay)
{
    ASSERT_EQ (std::getenv ("DISPLAY"), nullptr) << "meant to run without a display";
    ASSERT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    Zk417_ex9AudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<Zk417_ex9AudioProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1024, 447));
    EXPECT_EQ (editor->aboutScreen->getBounds(), juce::Rectangle<int> (0, 0, 1024, 447));
    EXPECT_EQ (editor->aboutScreen->getVersionLabel().getBounds(), juce::Rectangle<int> (157, 380, 710, 24));

    // Its timer runs on, as in a host that keeps the editor without showing it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (editor->knobs[0].getValue(), (double) processor.parameters[(size_t) Zk417_ex9AudioProcessorEditor::knobParameters[0]]->getValue());
}
