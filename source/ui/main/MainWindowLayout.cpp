/*
 * Derives every child rectangle of the main window from its width alone, plus the red lock
 * outlines and the selector's lock marks built from the section flags and a main panel layout;
 * MainWindow applies these in resized and paint.
 */
#include "ui/main/MainWindowLayout.h"

MainWindowLayout MainWindowLayout::compute (int width)
{
    MainWindowLayout l;
    // A 348-wide bar centred on the window: at width 820 it starts at 410 - 174 = 236.
    l.presetBar = { width / 2 - 174, 5, 348, 50 };
    // Starts 13 below the preset bar's bottom at 55, so at y 68 it ends at 68 + 305 = 373.
    l.mainPanel = { 0, l.presetBar.getBottom() + 13, width, MainPanelLayout::height };
    // The scope sits over the free middle of the main panel's upper rows.
    l.oscilloscope = { width / 2 - 100, l.mainPanel.getY(), 200, 200 };
    l.lfoPanel = { 10, l.mainPanel.getBottom(), width - 20, 235 };
    l.lfoSelector = { 15, 0, l.lfoPanel.getWidth() / 2, 40 };
    l.aboutButton = { width - 160, 9, 150, 48 };
    l.infoLine = { 0, 0, l.presetBar.getWidth(), l.presetBar.getHeight() };
    // The menu button mirrors the About button's distance from the right edge on the left edge.
    l.burgerButton = { width - l.aboutButton.getRight(),
                       l.aboutButton.getY() + l.aboutButton.getHeight() / 2 - 20, 40, 40 };
    l.title = { l.burgerButton.getRight() + 20, l.aboutButton.getY(), l.aboutButton.getWidth(),
                l.aboutButton.getHeight() };
    return l;
}

std::vector<juce::Rectangle<int>> MainWindowLayout::lockOutlines (
    const MainPanelLayout& panel, const std::array<bool, LockSections::numSections>& locked,
    const juce::String& currentName, bool aboutVisible) const
{
    std::vector<juce::Rectangle<int>> outlines;
    if (aboutVisible)
        return outlines;

    // Panel sections are in the main panel's coordinates, so each is moved down by its y; the
    // 1-pixel inset keeps the stroke inside.
    for (int k = LockSections::firstEffectSection; k <= LockSections::lastEffectSection; ++k)
        if (locked[(size_t) k])
            outlines.push_back (panel.sections[(size_t) k].translated (0, mainPanel.getY()).reduced (1));

    // A negative section means no source is shown, and it is checked before it indexes the flags.
    if (const int shown = LockSections::shownSourceSection (currentName); shown >= 0 && locked[(size_t) shown])
        outlines.push_back (lfoPanel.reduced (1));

    return outlines;
}

std::array<bool, LockSections::numSources>
    MainWindowLayout::selectorLockMarks (const std::array<bool, LockSections::numSections>& locked)
{
    std::array<bool, LockSections::numSources> marks {};
    // Source sections lie in a consecutive run from firstSourceSection.
    for (int i = 0; i < LockSections::numSources; ++i)
        marks[(size_t) i] = locked[(size_t) (LockSections::firstSourceSection + i)];
    return marks;
}
