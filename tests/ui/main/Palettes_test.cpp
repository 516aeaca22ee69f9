#include "ui/main/Palettes.h"

#include "ui/main/ScopedPalette.h"

#include <gtest/gtest.h>

using maintest::currentColours;

TEST (Palettes, MenuTextsInIdOrder)
{
    EXPECT_EQ (Palettes::names(),
               juce::StringArray ({ "Default (Red)", "Blue", "Pastel 1", "Pastel 2", "Monochromatic" }));
}

TEST (Palettes, EachIndexWritesItsSevenColours)
{
    maintest::ScopedPalette restore;
    struct Case
    {
        int index;
        std::array<juce::uint32, 7> colours;
    };
    const Case cases[] = {
        { 0, { 0xFFFC373F, 0xFFF5F5F5, 0xFF2F4F4F, 0xFF808080, 0xFFFC373F, 0xFF292D2F, 0xFF333739 } },
        // Background and panel of the default palette, swapped.
        { 1, { 0xFF52AAFF, 0xFFF5F5F5, 0xFF555555, 0xFFD3D3D3, 0xFF52AAFF, 0xFF333739, 0xFF292D2F } },
        { 2, { 0xFF986826, 0xFFF5F5F5, 0xFF2F4F4F, 0xFF808080, 0xFF986826, 0xFF2D282B, 0xFF252023 } },
        { 3, { 0xFFBC552A, 0xFFF5F5F5, 0xFF2F4F4F, 0xFF808080, 0xFFBC552A, 0xFF232123, 0xFF2B292B } },
        { 4, { 0xFF7A7A70, 0xFF666666, 0xFF2F4F4F, 0xFF808080, 0xFF7A7A70, 0xFF000000, 0xFF141414 } },
    };
    // From the last to the first, so that every colour changes at least once on the way.
    for (int i = 4; i >= 0; --i)
    {
        EXPECT_TRUE (Palettes::apply (cases[i].index));
        EXPECT_EQ (currentColours(), cases[i].colours) << "palette " << i;
    }
}

// Menu IDs (100 "User Guide" .. 105 "Shortcuts") and anything else outside 0 .. 4 are not palettes.
TEST (Palettes, OtherValuesChangeNothing)
{
    maintest::ScopedPalette restore;
    ASSERT_TRUE (Palettes::apply (2));
    const auto before = currentColours();
    for (int value : { -1, 5, 6, 100, 101, 102, 103, 104, 105, std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max() })
    {
        EXPECT_FALSE (Palettes::apply (value)) << value;
        EXPECT_EQ (currentColours(), before) << value;
    }
}
