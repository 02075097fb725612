/*
 * Copies and serialises the project's settings, with one Serialise for files and property sheets
 * alike. Only a property sheet can trigger a side effect there, the reloading of the library.
 */
#include "dovidaz/GUI/GUIProjectProperties.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/ISerialiser.h"

GUIProjectProperties::GUIProjectProperties() {
    typeName.Set(kGUITypeProjectProperties);
    libraryFile.Set("Library.gil");
}

GUIProjectProperties::~GUIProjectProperties() = default;

void GUIProjectProperties_CopyLists(GUIProjectProperties* target,
                                    const GUIProjectProperties& source) {
    target->languages.CopySettings(source.languages);
    target->platforms.CopySettings(source.platforms);
    target->flags = source.flags;
}

void GUIProjectProperties::CopyFrom(const ISerialise* other) {
    const auto* source = dynamic_cast<const GUIProjectProperties*>(other);
    // The cast gives null for a null source as well as for one of another class, so both leave the
    // record unchanged.
    if (!source || source == this)
        return;
    ISerialise::CopyFrom(other);
    typeName = other->typeName;
    GUIProjectProperties_CopyLists(this, *source);
    particleTexture.Set(source->particleTexture.CStr());
    particleTypeFile.Set(source->particleTypeFile.CStr());
    translationFile.Set(source->translationFile.CStr());
    libraryFile.Set(source->libraryFile.CStr());
}

void GUIProjectProperties::Serialise(ISerialiser* serialiser) {
    ISerialiser* s = serialiser;
    s->SetGroup("Language", 0);
    languages.Serialise(s);
    s->SetGroup("Platform", 0);
    platforms.Serialise(s);
    s->SetGroup("Particles", 0);
    s->SerialiseFixedString("ParticleTexture", &particleTexture);
    s->SerialiseFixedString("ParticleTypeFile", &particleTypeFile);
    s->SerialiseFixedString("TranslationCSVFile", &translationFile);
    // Kept to compare with the value after serialising. On a property sheet, changing
    // "Library.gil" to "Other.gil" reloads, while entering the same name does not. Only the GUI
    // thing's own record does this, so editing another instance or reading a file starts no load
    // here.
    const InlineFixedString<256> library(libraryFile);
    s->SerialiseFixedString("LibraryFile", &libraryFile);
    if (s->kind == kSerialiserPropertyList && QoStrCmp(library.CStr(), libraryFile.CStr()) != 0 &&
        g_gameGUIThing && &g_gameGUIThing->projectProperties == this)
        g_gameGUIThing->LoadLibrary();
}
