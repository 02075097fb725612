// The GUI project's properties, read from the "ProjectProperties" block of
// GUI files into the GUI thing's one record: the languages and platforms the
// project supports, its particle files, its text table and its library file.
#pragma once

#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Serialise/SettingsLists.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class GUIProjectProperties : public ISerialise {
public:
    // Type "ProjectProperties"; every language and platform on; the library
    // "Library.gil".
    GUIProjectProperties();
    GUIProjectProperties(const GUIProjectProperties&) = delete;
    GUIProjectProperties& operator=(const GUIProjectProperties&) = delete;
    ~GUIProjectProperties() override;

    // The name, type, both settings lists and the four paths.
    void CopyFrom(const ISerialise* other) override;
    // One boolean per language (group "Language") and per platform
    // ("Platform"), then "ParticleTexture", "ParticleTypeFile",
    // "TranslationCSVFile" and "LibraryFile" ("Particles"). A property sheet
    // that changes "LibraryFile" loads the library again.
    void Serialise(ISerialiser* serialiser) override;

    LanguageSettings languages;
    PlatformSettings platforms;
    InlineFixedString<256> particleTexture;
    InlineFixedString<256> particleTypeFile;
    InlineFixedString<256> translationFile;
    InlineFixedString<256> libraryFile;
};

// The target's two lists become copies of the source's (the old settings
// freed), and the flag word is copied.
void GUIProjectProperties_CopyLists(GUIProjectProperties* target,
                                    const GUIProjectProperties& source);
