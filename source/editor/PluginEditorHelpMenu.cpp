/*
 * Shows the help popup and carries out the picked item: the manual and support items open pages
 * built by makeSitePage, the update item starts a check through UpdateCheck and reports back
 * through showUpdateResult, and the about item opens the about screen. The menu, the update check
 * and the dialogs each return to the editor only after a modal loop or an asynchronous callback,
 * and the host may delete the editor in the meantime. A SafePointer is therefore checked at each
 * of these points before the editor is touched.
 */
#include "HelpMenu.h"
#include "MakerSite.h"
#include "MenuLook.h"
#include "PluginEditor.h"

void Zk417_ex9AudioProcessorEditor::showHelpMenu()
{
    // Declared before the menu, so the look outlives the menu that points at it.
    MenuLook look;
    auto menu = buildHelpMenu();
    menu.setLookAndFeel (&look);

    const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);
    // Runs the menu's modal loop and waits for it. A dismissed menu gives 0, which falls through
    // to the default case and does nothing.
    const int result = menu.show();

    if (editor != nullptr)
        performHelpMenuItem (result);
}

void Zk417_ex9AudioProcessorEditor::performHelpMenuItem (int itemId)
{
    switch (itemId)
    {
        case usersManual:
            // The manual's page is the manual path with the product id appended.
            openUrl (makeSitePage (juce::String (manualPage) + makerProductId));
            break;

        case supportAndFaq:
            openUrl (makeSitePage (supportPage));
            break;

        case checkForUpdates:
        {
            // The window stays responsive (and a quit never waits) while the
            // server is asked; the result shows the moment it is in.
            const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);
            UpdateCheck::startManualCheck (processor, [editor]
            {
                if (editor != nullptr)
                    editor->showUpdateResult();
            });
            break;
        }

        case about:
            showAboutScreen();
            break;

        default:
            break;
    }
}

void Zk417_ex9AudioProcessorEditor::showUpdateResult()
{
    // Taken and marked shown in one step, so each result is shown once.
    const auto result = processor.updateResult->take();

    switch (result.state)
    {
        case UpdateState::noAnswer:
            innerDialog->show ("Network Error.",
                               "Unable to establish a connection to the server.\nPlease check your Internet connection and retry later.",
                               "OK", "CANCEL", nullptr);
            break;

        case UpdateState::updateAvailable:
        {
            const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);
            innerDialog->show ("Version Information.", result.message + "\nDo you wish to download the update?",
                               "Yes", "No", juce::ModalCallbackFunction::create ([editor] (int answer)
            {
                if (editor != nullptr)
                    editor->openDownloadPage (answer);
            }));
            break;
        }

        case UpdateState::upToDate:
            innerDialog->show ("Version Information.", result.message, "OK", "CANCEL", nullptr);
            break;

        case UpdateState::notChecked:
        default:
            break;
    }
}

void Zk417_ex9AudioProcessorEditor::openDownloadPage (int result)
{
    const auto page = makeSitePage (juce::String (downloadPage) + makerProductId);

    // A zero answer, the No button or a closed dialog, opens nothing.
    if (result != 0)
        openUrl (page);
}
