// Every editor test starts from the same process-wide state, whatever ran before it in this program: a HOME
// of its own (settings, presets), the program's first palette, no modifier key held, the framework's own
// default look-and-feel, and no menu, dialog or window left open. The tests of one program share one
// process and may run in any order (--gtest_shuffle), so nothing one test leaves behind may reach another.
//
// A test that leaves a menu or dialog open, or a window on the desktop, fails (and what it left is closed):
// it would otherwise take events, focus or the "currently modal" place from whichever test comes next.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "ui/controls/Palette.h"
#include "ui/support/UiTestSupport.h"

namespace
{
std::array<juce::Colour*, 7> paletteColours()
{
    return { &Palette::primaryColour,   &Palette::secondaryColour,  &Palette::textColour, &Palette::selectionColour,
             &Palette::scopeColour,     &Palette::backgroundColour, &Palette::panelColour };
}

class FreshUiState : public ::testing::EmptyTestEventListener
{
public:
    void OnTestProgramStart (const ::testing::UnitTest&) override
    {
        // Read here, not at static initialisation: the colours are initialised in another file.
        for (size_t i = 0; i < startColours.size(); ++i)
            startColours[i] = *paletteColours()[i];
        if (const char* home = std::getenv ("HOME"))
            programHome = home;
    }

    void OnTestStart (const ::testing::TestInfo&) override
    {
        testHome = juce::File (juce::String (programHome)).getChildFile ("test-" + juce::Uuid().toDashedString());
        testHome.createDirectory();
        ::setenv ("HOME", testHome.getFullPathName().toRawUTF8(), 1);

        for (size_t i = 0; i < startColours.size(); ++i)
            *paletteColours()[i] = startColours[i];

        juce::ModifierKeys::currentModifiers = {};
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            ADD_FAILURE() << "left open: " << describe (*modal);
        closeWhatIsOpen();

        auto& desktop = juce::Desktop::getInstance();
        juce::StringArray left;
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i))
                left.add (describe (*c));

        // Taken off the desktop, so that the next test does not trip over it.
        if (! left.isEmpty())
        {
            ADD_FAILURE() << "left open on the desktop: " << left.joinIntoString (", ");
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* c = desktop.getComponent (i))
                    c->removeFromDesktop();
        }

        juce::ModifierKeys::currentModifiers = {};
        ::setenv ("HOME", programHome.c_str(), 1);
        testHome.deleteRecursively();
    }

private:
    static juce::String describe (juce::Component& c)
    {
        const auto name = c.getName().isNotEmpty() ? c.getName() : juce::String ("(no name)");
        return name + " [" + typeid (c).name() + (c.isShowing() ? ", showing" : "") + "]";
    }

    static void closeWhatIsOpen()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            if (modal == nullptr)
                break;
            modal->exitModalState (0);
            uitest::pumpPending();
        }
        uitest::pumpPending();
    }

    std::array<juce::Colour, 7> startColours;
    std::string programHome;
    juce::File testHome;
};

// Registered before main runs; gtest delivers the end of a test to listeners in reverse order, so the result
// printer (appended first) reports what OnTestEnd found.
[[maybe_unused]] const bool registered = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshUiState());
    return true;
}();
} // namespace
