// The parameter records new character-system objects are created from (each
// class interface keeps one, into which the class registry reads a new
// object's parameters before creating it), the terrain-contact record of
// definitions and entries, and the pool allocation of character-system
// records. Strings are pooled copies (CharSysStrDup) freed with the record.
#pragma once

#include <cstddef>
#include <cstdint>

// Records of the character system's data pool, freed back to it with their
// exact sizes; new gives null without the pool or memory.
struct CharSysPooled {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block, std::size_t size);
};

// The anim-set parameter that asks for a new set.
inline constexpr const char kCharAnimSetRefNewSet[] = "New...";

struct CharTerrainParams {
    float radius = 0.3f;
    float yScale = 1.0f;
    float offset[3] = {};
};

class CharDefParams {
public:
    CharDefParams() = default;
    virtual ~CharDefParams();
    CharDefParams(const CharDefParams&) = delete;
    CharDefParams& operator=(const CharDefParams&) = delete;

    char* modelFile = nullptr;
    uint8_t autoAddAnims = 1;
};

class CharAnimSetRefParams {
public:
    CharAnimSetRefParams();  // "Anim Set" is "New..."
    virtual ~CharAnimSetRefParams();
    CharAnimSetRefParams(const CharAnimSetRefParams&) = delete;
    CharAnimSetRefParams& operator=(const CharAnimSetRefParams&) = delete;

    char* animSet = nullptr;
    char* newSetName = nullptr;
    char* newSetFolder = nullptr;
    uint8_t autoAddAnims = 1;
};

class CharAnimSetParams {
public:
    CharAnimSetParams() = default;
    virtual ~CharAnimSetParams();
    CharAnimSetParams(const CharAnimSetParams&) = delete;
    CharAnimSetParams& operator=(const CharAnimSetParams&) = delete;

    char* name = nullptr;
    char* folder = nullptr;
    uint8_t autoAddAnims = 0;
};

class CharAnimEntryParams {
public:
    CharAnimEntryParams() = default;
    virtual ~CharAnimEntryParams();
    CharAnimEntryParams(const CharAnimEntryParams&) = delete;
    CharAnimEntryParams& operator=(const CharAnimEntryParams&) = delete;

    char* action = nullptr;
    char* animFile = nullptr;
};
