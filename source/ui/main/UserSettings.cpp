#include "ui/main/UserSettings.h"

#include "ui/main/Palettes.h"

const juce::String UserSettings::paletteKey { "UI_PALETTE" };

juce::PropertiesFile::Options UserSettings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Orvanel";
    o.filenameSuffix = ".settings";
    o.folderName = "Brellvane Audio";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

juce::File UserSettings::settingsFile()
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework's default on Linux is a visible folder in the home directory; settings belong in the
    // configuration folder.
    const auto o = options();
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (o.folderName)
        .getChildFile (o.applicationName + o.filenameSuffix);
   #else
    return options().getDefaultFile();
   #endif
}

UserSettings::UserSettings() : file (std::make_unique<juce::PropertiesFile> (settingsFile(), options())) {}

int UserSettings::getPaletteIndex()
{
    // Another editor may have chosen since this one read the file.
    file->reload();
    return file->getIntValue (paletteKey, 0);
}

bool UserSettings::choosePalette (int index)
{
    if (! Palettes::apply (index))
        return false;

    file->reload();
    file->setValue (paletteKey, index);  // marks the file for writing only when the text changes
    file->saveIfNeeded();
    return true;
}

bool UserSettings::applyStoredPalette()
{
    return Palettes::apply (getPaletteIndex());
}
