// The character types: one record per entry of the character type list
// ("chars\chars.txt"), in file order, the index being the type id. A type
// names the folder and file of its character definition; the definitions are
// found by file name once the character project is loaded.
#pragma once

#include <cstdint>

class CharDef;
class ResourceCache;
class ResourceEntryPtr;
struct QoFPar;

constexpr int32_t kCharTypesMax = 500;            // entries the list may hold
constexpr int32_t kCharTypeStringBytes = 15240;   // the names' block, terminators included
constexpr int32_t kCharTypeGameDataBytes = 1296;  // game-data block of each type

// flags bits (from the list file).
enum : uint8_t {
    kCharTypeSuperChar = 0x01,      // "super_char"
    kCharTypeFaceChar = 0x04,       // "face_char"
    kCharTypeLoadFaceAnims = 0x02,  // "load_face_anims"
};

// kindFlags bits of the loaders.
enum : uint32_t {
    kCharTypeDefinitionRead = 0x01,   // the definition file was read
    kCharTypeLoadedPermanent = 0x02,  // its model is in the permanent table
    kCharTypeCameraLead =
        0x2000,  // (a vehicle) the follow camera takes its facing as the reference yaw
};

struct GameObject;
// A character's handler, set through CharList_SetHandlers (game/levels/CharLists.h).
using CharTypeHandler = void (*)(GameObject* character);

struct CharTypeInfo {
    CharDef* definition;  // null until the definitions are found
    int16_t typeId;
    int16_t spareId;     // -1
    uint32_t spareWord;  // 0
    int16_t id;          // -1
    uint8_t flags;       // kCharTypeSuperChar, kCharTypeFaceChar, kCharTypeLoadFaceAnims
    uint8_t spareByte;   // 0
    // The kind and behaviour bits: bit 0 set once the definition file was
    // read, kCharTypeLoadedPermanent by the model loader, the rest by the
    // definition file's kind keywords.
    uint32_t kindFlags;
    const char* folder;      // the "dir" value
    const char* fileName;    // the "file" value: the type's name
    int16_t spareShorts[2];  // 0 and -1
    uint32_t spareWords[3];  // 0
    void* gameData;          // the type's game-data block
    // Defaults the type's definition file overwrites: mass, radius, bottom
    // and top of the collision height range, model scale.
    float defaults[5];
    // The last word, read as a float by the ground-probe mask rule: when it
    // is 0 and the probe-mask switch is set, the switch's bits leave the
    // mask. Nothing fills it yet.
    float probeMaskTest;
    // The character's icon in the game's icon table (-1 none) and the two
    // handlers and handler value the game gives groups of characters.
    int16_t iconIndex;
    CharTypeHandler handler;
    CharTypeHandler handler2;
    int32_t handlerValue;
    // From the definition file: the name's text id (-1 none) and text
    // (null none), the type whose model this one draws (-1 its own) and the
    // painting rule (0 normal, 1 painting only, 2 never painted).
    int16_t nameTextId;
    const char* nameText;
    int16_t useModelType;
    uint8_t paintingRule;
    // The type's entry in the collection (game/progress/Collection.h), -1
    // none.
    int16_t collectionIndex = -1;
    // The type's place in the collection's lists: its category word (every
    // bit of a list's category mask must be in it; its low byte is the
    // category Collection_AnyUnlocked asks for) and its always-available
    // byte (Character_IsAvailable). No keyword sets them yet.
    uint32_t collectionCategory = 0;
    uint8_t alwaysAvailable = 0;
};

// kindFlags bits.
enum : uint32_t {
    kCharTypeKindOrientate = 0x100,       // "orientate": leans to the ground
    kCharTypeKindVehicle = 0x2000,        // also floats on water (a swimmer)
    kCharTypeKindJetpack = 0x8000,        // "jetpack": casts no reflection; hovers in hover state 1
    kCharTypeKindAbsorbsParts = 0x40000,  // its characters absorb collectables
    kCharTypeKindZipUp = 0x100000,        // "zipup"
    kCharTypeKindPushBackwards = 0x400000,  // may start a push turned away from the obstacle
    kCharTypeKindBeast = 0x40000000,        // beast: may enter the timed idle state
    // Any of these: its characters raise no dust.
    kCharTypeKindNoDust = kCharTypeKindVehicle | kCharTypeKindBeast | 0x101000u,
};

// The type's kind flags; 0 without a type.
inline uint32_t CharType_KindFlags(const CharTypeInfo* type) { return type ? type->kindFlags : 0u; }

// The type's model scale (defaults[4]); 1 without a type.
inline float CharType_ModelScale(const CharTypeInfo* type) {
    return type ? type->defaults[4] : 1.0f;
}

// Reads the character type list: "char_start" opens an entry (at most
// min(maximum, 500) of them; later ones are ignored), "dir" and "file" give
// its folder and file name, "super_char" and "face_char" set its flags,
// "char_end" closes it. Keywords compare without case. An entry counts only
// when it has both names; a name that would take the names' block to
// 15,240 bytes is dropped, and an entry still open at the end of the file is
// dropped too. The array, the names and, when gameDataSize is above 0, one
// zeroed game-data block per entry (the first at 16-byte alignment, its
// address in *gameDataOut) are carved at *cursor. Returns the array, or null
// (cursor unchanged, count 0) when the file gives no entry, does not open or
// the arena up to end cannot hold it all.
CharTypeInfo* ConfigureCharacterList(const char* fileName, uintptr_t* cursor, uintptr_t end,
                                     int32_t maximum, int32_t* count, int32_t gameDataSize,
                                     void** gameDataOut);
// The same from an open reader, which it closes (null: no entries).
CharTypeInfo* ConfigureCharacterListFrom(QoFPar* reader, uintptr_t* cursor, uintptr_t end,
                                         int32_t maximum, int32_t* count, int32_t gameDataSize,
                                         void** gameDataOut);

// Gives every type its definition: the definition file of the type's file
// name found in the character project (through cache; usePak names the
// project's archive). Each type keeps its handle on the file in the array of
// count handles carved at *cursor, which this returns (null when it does not
// fit before end; no type is changed then). A type whose definition is not
// found keeps a null definition and an empty handle.
ResourceEntryPtr* APILoadCharacters(CharTypeInfo* types, int32_t count, ResourceCache* cache,
                                    bool usePak, uintptr_t* cursor, uintptr_t end);
