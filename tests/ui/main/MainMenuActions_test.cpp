#include "ui/main/MainMenu.h"

#include "core/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "core/ProcessorTestSupport.h"
#include "ui/main/DesktopOpener.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

// The commands that act on where the main window sits, driven inside a real editor of a prepared instance.
namespace
{
class MainMenuActionsTest : public ::testing::Test
{
protected:
    OrvanelAudioProcessor processor;
    juce::SharedResourcePointer<DesktopOpener> opener;  // never asked to open anything here

    void SetUp() override { prepare (processor, 48000.0, 512); }

    std::unique_ptr<OrvanelAudioProcessorEditor> openEditor()
    {
        return std::make_unique<OrvanelAudioProcessorEditor> (processor);
    }
};
} // namespace

TEST_F (MainMenuActionsTest, DefaultSizeReturnsTheEditorTo820By620)
{
    processor.processorObj->uiScale = 1.5f;
    auto editor = openEditor();
    const auto actions = MainMenu::standardActions (editor->getMainWindow(), *opener);
    ASSERT_EQ (editor->getWidth(), 1230);

    ASSERT_TRUE (MainMenu::perform (MainMenu::defaultSize, actions));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 820, 620));
    EXPECT_EQ (processor.processorObj->uiScale.load(), 1.0f);
    // The menu built next greys the item out again. It is kept for the whole walk: the iterator only
    // refers to it.
    const auto menu = MainMenu::build (0, editor->isDefaultSize(), editor->getEditorLookAndFeel());
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().itemID == MainMenu::defaultSize)
        {
            EXPECT_FALSE (it.getItem().isEnabled);
        }
    }
}

TEST_F (MainMenuActionsTest, WithoutAnEditorNothingHappens)
{
    juce::Component loose;
    const auto actions = MainMenu::standardActions (loose, *opener);
    processor.processorObj->uiScale = 1.5f;
    actions.restoreDefaultSize();
    EXPECT_EQ (processor.processorObj->uiScale.load(), 1.5f);
    EXPECT_TRUE (actions.supportReport().contains ("Here are my computer System Info:"));
}

TEST_F (MainMenuActionsTest, SupportReportDescribesThisInstance)
{
    processor.processorObj->uiScale = 0.75f;
    auto editor = openEditor();
    const auto report = MainMenu::standardActions (editor->getMainWindow(), *opener).supportReport();
    EXPECT_TRUE (report.startsWith ("\r\n\r\n\r\nHere are my computer System Info:\r\n"));
    EXPECT_TRUE (report.contains ("Sample rate:      48000 Hz\r\n"));
    EXPECT_TRUE (report.contains ("Block size:       512\r\n"));
    EXPECT_TRUE (report.contains ("Editor scale:     0.75\r\n"));
}

TEST_F (MainMenuActionsTest, ShortcutsBoxShowsOverTheEditor)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "the box opens as a window of its own";

    auto editor = openEditor();
    const auto actions = MainMenu::standardActions (editor->getMainWindow(), *opener);
    ASSERT_TRUE (MainMenu::perform (MainMenu::shortcuts, actions));

    juce::AlertWindow* box = nullptr;
    ASSERT_TRUE (uitest::pumpUntil ([&box]
    {
        box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return box != nullptr;
    }));
    EXPECT_EQ (box->getName(), "Shortcuts");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (&box->getLookAndFeel(), &editor->getEditorLookAndFeel());
    uitest::snapshot (*box, "shortcuts-box");

    // The box deletes itself a little after it stops being modal; until then it is still a window on the
    // desktop, where the next test would find it.
    juce::Component::SafePointer<juce::AlertWindow> shown (box);
    box->exitModalState (0);
    EXPECT_TRUE (uitest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_TRUE (uitest::pumpUntil ([&shown] { return shown == nullptr; }));
}
