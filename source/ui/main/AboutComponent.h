#pragma once

#include "ui/main/DesktopOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The About overlay: laid over the whole main window (its logical 820 x 620 pixels) with the product title,
// version and build date, description, credits, rights, a link to the maker's site and a close cross. Any
// click on it outside the link button hides it again. It follows the palette at each paint.
class AboutComponent : public juce::Component
{
public:
    AboutComponent();
    ~AboutComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows the overlay over the window, covering it. Added in front of the window's children the first
    // time; later calls leave its place among them unchanged.
    void showOver (juce::Component& window);

    void setDescription (const juce::String& text);

    // The product description the main window gives the overlay.
    static juce::String productDescription();

    // The version as the box shows it: "1.1" for the product's "1.1.0".
    static juce::String shortVersion (const juce::String& version);

    // "Mar 9 2024" for the compiler's date text ("Mar  9 2024", as __DATE__ gives it): the month's short
    // name through the translation table, the day without padding, the year.
    static juce::String buildDateText (const char* compilerDate);

    // "<version> \nBuild date: <Mon> <day> <year> " for a compiler's date text.
    static juce::String versionTextFor (const juce::String& version, const char* compilerDate);

    // Opens the link button's address; the desktop's opener unless replaced.
    std::function<void (const juce::URL&)> onOpenLink;

    const juce::String titleText;
    const juce::String versionText;
    juce::String descriptionText { "TEXT TO OVERRIDE" };
    const juce::String rightsText;
    const juce::String namesText;
    juce::TextButton linkButton;

private:
    juce::SharedResourcePointer<DesktopOpener> opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
