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

    // "<version> \nBuild date: <Mon> <day> <year> " for a build date.
    static juce::String versionTextFor (const juce::String& version, juce::Time buildDate);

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
