#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The about picture with the version line, covering the whole editor. Any
// click on it (but on the version line), Return and Escape fade it away; a
// click in its bottom-right corner also opens the hidden game window.
class VRdAboutScreen : public juce::Component
{
public:
    VRdAboutScreen();
    ~VRdAboutScreen() override;

    // 0 stands for the parent's width or height, or the picture's while the
    // screen has no parent.
    void setScreenSize (int width, int height);

    // Rewrites the version line, brings the screen to the front and fades it in.
    void show();

    // Hides the screen at once while a copy of it fades out.
    void hide();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // "Version: <version> - build date: <date> ", as show() writes it.
    static juce::String makeVersionText();

    juce::Label& getVersionLabel() noexcept { return *versionLabel; }

    static constexpr int pictureWidth = 1024;
    static constexpr int pictureHeight = 447;
    static constexpr int fadeMilliseconds = 250;
    static constexpr int hotCornerSize = 20;

private:
    std::unique_ptr<juce::Label> versionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VRdAboutScreen)
};
