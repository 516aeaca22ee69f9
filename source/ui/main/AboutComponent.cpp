/*
 * Holds the about overlay: fixed texts built at construction, a description set later and a link
 * button. showOver attaches it to a window and covers it, and any click it receives outside the
 * button hides it. paint stacks the texts in boxes that take fixed shares of the height and draws
 * a close cross at the top right. The version line joins a shortened version string and the
 * compile date as rewritten by buildDateText.
 */
#include "ui/main/AboutComponent.h"

#include "ui/controls/Icons.h"
#include "ui/controls/Palette.h"
#include "ui/main/Links.h"

AboutComponent::AboutComponent()
    : titleText ("Orvanel"),
      versionText (versionTextFor (shortVersion (JucePlugin_VersionString), __DATE__)),
      rightsText (juce::String::fromUTF8 ("\xc2\xa9 Brellvane Audio. All rights reserved.")),
      namesText ("Sound design and development: the Brellvane Audio team")
{
    // The default opener goes through the shared DesktopOpener; the member can be replaced.
    onOpenLink = [this] (const juce::URL& link) { opener->openLink (link); };

    linkButton.setButtonText (Links::websiteHost);
    linkButton.onClick = [this]
    {
        // onOpenLink can be cleared, so it is checked before each call.
        if (onOpenLink != nullptr)
            onOpenLink (Links::website());
    };
    addAndMakeVisible (linkButton);
}

AboutComponent::~AboutComponent() = default;

juce::String AboutComponent::shortVersion (const juce::String& version)
{
    // "1.1.0" splits into three numbers and dropping from index 2 on leaves "1.1"; a single number
    // such as "2" stays as it is.
    auto numbers = juce::StringArray::fromTokens (version, ".", {});
    numbers.removeRange (2, numbers.size());
    return numbers.joinIntoString (".");
}

juce::String AboutComponent::buildDateText (const char* compilerDate)
{
    // "Mmm dd yyyy", a day below 10 padded with a space.
    auto parts = juce::StringArray::fromTokens (compilerDate, " ", {});
    // A day below 10 is padded with a second space, which yields an empty token; removing empties
    // leaves three parts.
    parts.removeEmptyStrings();
    // Any other shape is returned as its tokens joined by single spaces, without translation.
    if (parts.size() != 3)
        return parts.joinIntoString (" ");
    // getIntValue drops any padding from the day; only the month passes through translation.
    return juce::translate (parts[0]) + " " + juce::String (parts[1].getIntValue()) + " " + parts[2];
}

juce::String AboutComponent::versionTextFor (const juce::String& version, const char* compilerDate)
{
    // The newline puts the build date on a second line under the version.
    return version + " " + "\nBuild date: " + buildDateText (compilerDate) + " ";
}

juce::String AboutComponent::productDescription()
{
    return "A stereo granular delay with two stages in series.\n"
           "Each stage crossfades two grains per channel, read at delay times\n"
           "that a cosine-and-noise modulator sweeps between two values.\n"
           "Every stage has its own filters and its own feedback with cross-feed.\n"
           "Between them, a colour stage drives the middle band into a sine saturator.\n"
           "A random panner spreads the grains across the stereo field;\n"
           "ducking or gating follows the input, and two-band limiters guard the output.\n"
           "Eight modulation sources, drawn, stepped or random, can move 39 controls.\n"
           "Ctrl-Alt-click a section to keep its settings when presets change.";
}

void AboutComponent::setDescription (const juce::String& text)
{
    descriptionText = text;
    repaint();
}

void AboutComponent::showOver (juce::Component& window)
{
    // Bounds are taken from the window at each call, so the overlay follows any resize between
    // showings.
    setBounds (window.getLocalBounds());
    setVisible (true);
    // Added only when not already the window's child; adding brings it in front the first time.
    if (getParentComponent() != &window)
        window.addAndMakeVisible (this);
}

void AboutComponent::mouseDown (const juce::MouseEvent&)
{
    // The link button takes its own clicks; a click anywhere else closes the overlay.
    setVisible (false);
}

void AboutComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    // A 30 px margin on the left and right.
    auto area = juce::Rectangle<int> (30, 0, juce::jmax (w - 60, 0), juce::jmax (getHeight(), 0));
    const float h = (float) area.getHeight();
    // Each box takes its share of the full height, never more than is left.
    auto nextBox = [&area, h] (float share) { return area.removeFromTop ((int) (share * h)); };

    const auto background = Palette::backgroundColour;
    // The background at 95% of its own alpha: 255 becomes 242, so the window shows faintly
    // through.
    g.fillAll (background.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (background.getAlpha() * 0.95))));

    g.setColour (juce::Colours::white);
    constexpr int maxLines = 50;
    g.setFont (40.0f);
    g.drawFittedText (titleText, nextBox (0.08f), juce::Justification::centred, maxLines);
    g.setFont (20.0f);
    g.drawFittedText (versionText, nextBox (0.06f), juce::Justification::centred, maxLines);
    g.setFont (18.0f);
    g.drawFittedText (descriptionText, nextBox (0.33f), juce::Justification::centred, maxLines);
    // The names sit at the bottom of their box and the rights at the top of theirs, so the two
    // lines meet at the shared edge.
    g.drawFittedText (namesText, nextBox (0.05f), juce::Justification::centredBottom, maxLines);
    g.drawFittedText (rightsText, nextBox (0.05f), juce::Justification::centredTop, maxLines);

    const auto cross = Icons::getCloseIcon();
    // The cross is placed 50 px from the right edge and 20 px from the top.
    g.fillPath (cross.path, cross.placement (20.0f, 20.0f, 1.0f, 1.0f).translated ((float) (w - 50), 20.0f));
}

void AboutComponent::resized()
{
    // The link button sits 60 px above the bottom edge, 200 px in from each side, below the text
    // boxes.
    linkButton.setBounds (200, getHeight() - 60, getWidth() - 400, 40);
}
