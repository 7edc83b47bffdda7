/*
 * Turns a right-button mouse-up on a parameter control into a popup menu for that parameter's MIDI
 * map entry, then carries out the chosen item. mouseUp finds the parameter index from the
 * control's component ID. showMenu builds the menu and shows it through the prompts. handleResult
 * writes the entry, asks for confirmation, runs MIDI learn, or loads or saves the map. Everything
 * after the menu closes works on the processor and a copy of the prompts, so a choice is still
 * carried out if this object is destroyed while a box is open.
 */
#include "CContextMenu.h"
#include "MenuLook.h"
#include "PluginProcessor.h"

namespace
{
    const juce::Colour learnColour { 0xffee1100 };
    const juce::Colour actionColour { 0xff999900 };

    // The number comes first, so an unnamed controller shows as its number followed by a space.
    juce::String controllerText (int number)
    {
        const auto* name = juce::MidiMessage::getControllerName (number);
        return juce::String (number) + " " + (name != nullptr ? juce::String (name) : juce::String());
    }
}

// Starts with the modal prompts; tests may replace the public prompts member before a menu is
// shown.
CContextMenu::CContextMenu (Zk417_ex9AudioProcessor* processorToUse)
    : prompts (makeModalPrompts()),
      processor (processorToUse)
{
    jassert (processor != nullptr);
}

CContextMenu::~CContextMenu() = default;

void CContextMenu::mouseUp (const juce::MouseEvent& event)
{
    // Only the right button opens the menu; a left click still reaches the control as usual.
    if (! event.mods.isRightButtonDown() || event.eventComponent == nullptr)
        return;

    // A control whose ID is no parameter id gives a negative index and opens no menu.
    const auto index = Zk417_ex9AudioProcessor::findParameterIndex (event.eventComponent->getComponentID());

    if (index < 0)
        return;

    showMenu (index);
}

void CContextMenu::showMenu (int index)
{
    if (index < 0 || index >= numParameters)
        return;

    // The look lives on the stack, which is long enough, because show returns only after the menu
    // has closed.
    MenuLook menuLook;

    auto menu = buildMenu (index);
    menu.setLookAndFeel (&menuLook);

    // The menu runs a modal loop, during which the host may close the editor
    // that owns this listener: the choice of a menu whose owner has gone is
    // dropped. The prompt is called through a copy, which outlives the owner.
    juce::Component::SafePointer<CContextMenu> alive (this);
    const auto show = prompts.showMenu;
    const auto result = show (menu);

    if (alive != nullptr)
        handleResult (index, result);
}

juce::PopupMenu CContextMenu::buildMenu (int index) const
{
    // Each atomic is loaded once, so the ticks and the submenu titles show the same values even
    // while MIDI input is writing the entry.
    const auto& entry = processor->midiMap[(size_t) index];
    const auto cc = entry.cc.load();
    const auto channel = entry.channel.load();
    const auto min = entry.min.load();
    const auto max = entry.max.load();

    juce::PopupMenu controllers;

    // Item ids run from controllerBase to controllerBase + 127; the current controller is ticked,
    // and none is ticked when cc is negative.
    for (int n = 0; n < 128; ++n)
        controllers.addItem (controllerBase + n, controllerText (n), true, n == cc);

    juce::PopupMenu channels;
    // Channel 0 stands for OMNI, so channel ids span channelBase to channelBase + 16, seventeen
    // items.
    channels.addItem (channelBase, "OMNI", true, channel == 0);

    for (int n = 1; n <= 16; ++n)
        channels.addItem (channelBase + n, juce::String (n), true, n == channel);

    juce::PopupMenu minima, maxima;

    for (int v = 0; v < 128; ++v)
    {
        minima.addItem (minValueBase + v, juce::String (v), true, v == min);
        maxima.addItem (maxValueBase + v, juce::String (v), true, v == max);
    }

    juce::PopupMenu menu;
    menu.addSectionHeader (parameterDescriptors[index].name);
    menu.addSeparator();
    menu.addColouredItem (startMidiLearn, "Start MIDI Learn", learnColour);
    menu.addSeparator();
    menu.addSubMenu ("MIDI CC (" + (cc < 0 ? juce::String ("Not assigned") : juce::String (cc)) + ")", controllers);
    menu.addSubMenu ("MIDI Channel (" + (channel == 0 ? juce::String ("OMNI") : juce::String (channel)) + ")", channels);
    menu.addSubMenu ("Min. Value (" + juce::String (min) + ")", minima);
    menu.addSubMenu ("Max. Value (" + juce::String (max) + ")", maxima);
    menu.addSeparator();
    menu.addColouredItem (unassignParameter, "Unassign this parameter", actionColour);
    menu.addColouredItem (assignDefaultValues, "Assign default values", actionColour);
    menu.addSeparator();
    menu.addColouredItem (unassignAll, "Unassign all parameters", actionColour);
    menu.addColouredItem (assignAllToDefault, "Assign all to default", actionColour);
    menu.addSeparator();
    menu.addColouredItem (loadMidiMapFile, "Load MIDI Map from file", actionColour);
    menu.addColouredItem (saveMidiMapFile, "Save MIDI Map to file", actionColour);
    return menu;
}

void CContextMenu::handleResult (int index, int result)
{
    if (index < 0 || index >= numParameters)
        return;

    // The map lives on in the processor when the owner closes under a box or
    // a browser, so what the user answers there is still carried out.
    auto* const owner = processor;
    // This copy keeps the prompts usable even if this object is destroyed while a box is open;
    // confirm captures the copy, not the member.
    const auto ask = prompts;
    auto& entry = owner->midiMap[(size_t) index];

    // True only when the user presses YES.
    const auto confirm = [&ask] (const juce::String& title, const juce::String& message)
    {
        return ask.askOkCancel (juce::MessageBoxIconType::QuestionIcon, title, message, "YES", "NO");
    };

    // Values from the submenus are stored as chosen: min may end above max,
    // which runs the parameter downwards.
    if (result == startMidiLearn)
        runMidiLearn (*owner, ask, index);
    else if (result >= controllerBase && result < controllerBase + 128)
        entry.cc = result - controllerBase;
    else if (result >= channelBase && result <= channelBase + 16)
        entry.channel = result - channelBase;
    else if (result >= minValueBase && result < minValueBase + 128)
        entry.min = result - minValueBase;
    else if (result >= maxValueBase && result < maxValueBase + 128)
        entry.max = result - maxValueBase;
    else if (result == unassignParameter)
    {
        // A controller of -1 leaves the parameter unassigned, with channel and range reset as
        // well.
        if (confirm ("Reset parameter?", "Are you sure you want to reset this parameter?"))
            resetEntry (*owner, index, -1);
    }
    else if (result == assignDefaultValues)
    {
        if (confirm ("Assign default values?", "Are you sure you want to restore this parameter to its default values?"))
            resetEntry (*owner, index, parameterDescriptors[index].defaultCc);
    }
    else if (result == unassignAll)
    {
        if (confirm ("Reset whole map?", "Are you sure you want to reset all parameters?"))
            for (int i = 0; i < numParameters; ++i)
                resetEntry (*owner, i, -1);
    }
    else if (result == assignAllToDefault)
    {
        if (confirm ("Revert to default?", "Are you sure you want to revert all parameters to their default values?"))
            for (int i = 0; i < numParameters; ++i)
                resetEntry (*owner, i, parameterDescriptors[i].defaultCc);
    }
    else if (result == loadMidiMapFile)
        loadMidiMapFromFile (*owner, ask);
    else if (result == saveMidiMapFile)
        saveMidiMapToFile (*owner, ask);
}

// These public overloads use this object's own prompts and suit callers that are not inside an
// open menu.
void CContextMenu::loadMidiMapFromFile()
{
    loadMidiMapFromFile (*processor, prompts);
}

void CContextMenu::saveMidiMapToFile()
{
    saveMidiMapToFile (*processor, prompts);
}

void CContextMenu::runMidiLearn (Zk417_ex9AudioProcessor& owner, const Prompts& ask, int index)
{
    auto& entry = owner.midiMap[(size_t) index];

    // Saved here, not in the menu object, which may be gone when the box is
    // answered; and before learning starts, so a controller that arrives at
    // once cannot slip into the values an abort restores.
    const MidiMapEntryValues saved { entry.cc.load(), entry.channel.load(), entry.min.load(), entry.max.load() };
    // Setting the target is what routes incoming controllers into this entry; -1 stops it.
    owner.midiLearnTarget = index;

    // While the box is open the MIDI input writes every controller it gets
    // into the entry: the last one moved wins.
    const auto done = ask.askOkCancel (juce::MessageBoxIconType::InfoIcon, "MIDI Learn",
                                       "Move any controller on your MIDI device. Close this window when you're done.",
                                       "OK, Done.", "Abort");

    // Learning ends before an abort restores the entry, so no late controller
    // can overwrite the restored values.
    owner.midiLearnTarget = -1;

    if (! done)
    {
        entry.cc = saved.cc;
        entry.channel = saved.channel;
        entry.min = saved.min;
        entry.max = saved.max;
    }
}

// Channel 0 is OMNI, and the range is reset to the full 0..127.
void CContextMenu::resetEntry (Zk417_ex9AudioProcessor& owner, int index, int cc)
{
    auto& entry = owner.midiMap[(size_t) index];
    entry.cc = cc;
    entry.channel = 0;
    entry.min = 0;
    entry.max = 127;
}

juce::String CContextMenu::chooseFile (const Prompts& ask, const juce::String& title, const juce::File& start, int browserFlags)
{
    // Cancelling yields an empty URL, whose text is empty, so both callers stop on an empty path.
    const auto url = ask.browse (title, start, browserFlags);

    // A local choice gives a plain path; any other location gives its URL text.
    if (url.isLocalFile())
        return url.getLocalFile().getFullPathName();

    return url.toString (true);
}

void CContextMenu::loadMidiMapFromFile (Zk417_ex9AudioProcessor& owner, const Prompts& ask)
{
    const auto path = chooseFile (ask, "Open file...", juce::File::getCurrentWorkingDirectory(),
                                  juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    if (path.isEmpty())
        return;

    // A load that fails leaves the user with only a warning.
    if (! owner.loadMidiMap (path))
        ask.tell (juce::MessageBoxIconType::WarningIcon, "MIDI Map", "This file does not contain a valid MIDI map", "Ouch...");
}

void CContextMenu::saveMidiMapToFile (Zk417_ex9AudioProcessor& owner, const Prompts& ask)
{
    // The browser starts in the working directory with the name MidiMap.xml filled in.
    const auto path = chooseFile (ask, "Save as...", juce::File::getCurrentWorkingDirectory().getChildFile ("MidiMap.xml"),
                                  juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting);

    if (path.isEmpty())
        return;

    // The map lives on only in this copy until it is saved: say so, and where.
    if (! owner.saveMidiMap (path))
        ask.tell (juce::MessageBoxIconType::WarningIcon, "MIDI Map",
                  "The MIDI map could not be saved to the file\n" + path, "Ouch...");
}

CContextMenu::Prompts CContextMenu::makeModalPrompts()
{
    Prompts modal;

    modal.showMenu = [] (juce::PopupMenu& menu)
    {
        // Returns the chosen item id, or 0 when the menu was dismissed.
        return menu.show();
    };

    modal.askOkCancel = [] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& firstButton, const juce::String& secondButton)
    {
        // With no callback, the call blocks and returns true for the first button.
        return juce::AlertWindow::showOkCancelBox (icon, title, message, firstButton, secondButton, nullptr, nullptr);
    };

    modal.tell = [] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                     const juce::String& buttonText)
    {
        juce::AlertWindow::showMessageBox (icon, title, message, buttonText, nullptr);
    };

    // JUCE's own file browser, never the system's dialog.
    modal.browse = [] (const juce::String& title, const juce::File& start, int browserFlags)
    {
        // The wildcard shows every file; false keeps the native dialog off.
        juce::FileChooser chooser (title, start, "*", false);
        // Blocks until the browser closes; a cancelled browse leaves an empty URL result.
        chooser.showDialog (browserFlags, nullptr);
        return chooser.getURLResult();
    };

    return modal;
}
