// The platform extension table: the file-name endings that mark a kind of
// data (animation, model, scene, texture, sound, music, video, archive) on
// each platform the data set is built for, so that a file's kind can be told
// from its name.
#pragma once

#include <cstdint>

constexpr int32_t kQoExtTableSize = 96;
constexpr int32_t kQoExtEndingMax = 12;

// Kinds of data.
enum : int8_t {
    kQoExtAnimation = 0,
    kQoExtCbs = 1,
    kQoExtModel = 2,
    kQoExtScene = 3,
    kQoExtTexture = 4,
    kQoExtCu2 = 5,
    kQoExtSound = 6,
    kQoExtMusic = 7,
    kQoExtVideo = 8,
    kQoExtArchive = 9,
};

// Platform codes; this program's platform is kQoExtPlatformPc.
enum : uint8_t {
    kQoExtPlatformPc = 4,
    kQoExtPlatformAny = 255,
};

// Option bits: the low-resolution forms of the PC endings.
enum : uint32_t {
    kQoExtLowResAnimations = 1u << 0,
    kQoExtLowResCu2 = 1u << 1,
    kQoExtLowResScenes = 1u << 2,
    kQoExtLowResModels = 1u << 3,
};

struct QoExtEntry {
    char ending[kQoExtEndingMax + 1];  // reversed: last character first
    int8_t kind;
    uint8_t platform;
    uint8_t length;
};
static_assert(sizeof(QoExtEntry) == 16);

struct QoExtTable {
    int32_t count;
    QoExtEntry entries[kQoExtTableSize];
};

extern QoExtTable g_qoExtTable;

// The option word the hardware start-up sets from its option list.
void QoExtSetOptionBits(uint32_t bits);
uint32_t QoExtGetOptionBits();

// Clears the table and inserts the platform rows and the generic rows, with
// the option bits when useOptions is non-zero, else with none.
void QoExtTableBuild(int32_t useOptions);
void QoExtTableBuildPlain();
// Appends an entry; 0 when the table is full or the ending is empty or longer
// than kQoExtEndingMax, else 1.
int32_t QoExtTableAdd(const char* ending, int32_t kind, int32_t platform);

// 1 when the name whose last character is end[-1] and whose length is
// nameLength ends in the reversed ending; name letters 'A'..'Z' and bytes
// 0xC0..0xDF are lower-cased first. 0 on a difference or a shorter name.
int32_t QoExtMatch(const char* reversedEnding, int32_t nameLength, const char* end);
// The kind of the longest ending of the platform (or of every platform) that
// the name ends in; the first such entry in table order on a tie. -1 for none.
int32_t QoExtKind(const char* name, int32_t platform);

// File types of QoFileTypeExtension, the first five kinds of the table.
enum : int32_t {
    kQoFileTypeAnimation = 0,
    kQoFileTypeBlendShape = 1,
    kQoFileTypeModel = 2,
    kQoFileTypeScene = 3,
    kQoFileTypeTexture = 4,
};

// The ending of the first row of that kind and platform, in reading order,
// into buffer (always ended, cut to capacity); its length, or 0 and "" when
// the table has no such row.
int32_t QoExtEnding(char* buffer, int32_t capacity, int32_t kind, int32_t platform);

// Writes the ending, with its dot, that the platform (-1: the running one)
// gives files of the type (kQoFileType...) into buffer (capacity bytes,
// always ended, cut to fit). "" for a type outside 0 to 4 or a platform
// the table has no row of the type for. Returns the characters written.
int32_t QoFileTypeExtension(char* buffer, int32_t capacity, int32_t fileType, int32_t platform);
