/*
 * Passes the two filter words to the serialiser, as named flag sets or as plain ints depending on
 * the serialiser's kind.
 */
#include "dovidaz/Serialise/LocalisationFilter.h"

#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Support/Misc/LocalisationNames.h"

void LocalisationFilter::Serialise(ISerialiser* serialiser) {
    if (serialiser->kind == kSerialiserPropertyList) {
        const int32_t languageCount = LocalisationLanguageCount();
        serialiser->SetGroup("Localisation", 0);
        // The shift is done in 64 bits so that 32 languages still work: 5 languages give the mask
        // 0x1F and 32 give 0xFFFFFFFF.
        serialiser->SerialiseFlagVal("Languages", &languages, g_localisationLanguageNames,
                                     uint32_t((uint64_t(1) << languageCount) - 1));
        serialiser->SerialiseFlagVal("Platforms", &platforms, g_localisationPlatformNames,
                                     (1u << kLocalisationPlatformCount) - 1);
        return;
    }
    // The same words, signed.
    serialiser->SerialiseInt("Language", reinterpret_cast<int32_t*>(&languages));
    serialiser->SerialiseInt("Platforms", reinterpret_cast<int32_t*>(&platforms));
}
