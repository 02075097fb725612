// The localisation filter of an object: the languages and platforms it is
// meant for, as two bit sets (bit n: language id n; bit n: platform index n).
#pragma once

#include <cstdint>

class ISerialiser;

struct LocalisationFilter {
    // Property sheets (a serialiser of kind 1) get the group "Localisation"
    // with two flag sets, "Languages" over the language names in use and
    // "Platforms" over the platform names; every other serialiser reads or
    // writes the two words as the ints "Language" and "Platforms".
    void Serialise(ISerialiser* serialiser);

    uint32_t languages = 0;
    uint32_t platforms = 0;
};

// The localisation mix-in of serialisable classes (nothing of its own yet).
class SerialiseLocalised {};
