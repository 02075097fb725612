// The level's AI data load: the AISys record and its heap from the level
// arena, the level's .ai2 file (areas, graph data, locators, locator sets,
// creatures, creature set names, obstacles) into the AI manager's objects or
// the record's own arrays, then the level scripts.
//
// The file is outside input. Every count is bounded by the bytes the source
// has left, every string length by its buffer, the heap or the file, every
// graph and node index by the graph table; a read past the end of the
// source stops the reading there (the record keeps what was read).
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qopakdir.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr AICreatureDefaults kAISysLoadStartDefaults = {1, 0, 0, 0.0f, 0.0f};
constinit AICreatureDefaults g_aiSysLoadDefaults = kAISysLoadStartDefaults;
constinit AISysItemTypeFn g_aiSysLoadItemFn = nullptr;

constexpr int32_t kAISysLoadPathSize = 512;
constexpr int32_t kAISysLoadObjectNameSize = 256;  // holds any u8-counted name
constexpr uintptr_t kAISysLoadAlign = 16;

// A 16-character record name with its terminator.
struct AISysLoadName {
    char text[kAIRecordNameSize + 1];
};

// The state of one read of the stream.
struct AISysLoadRead {
    AISys* sys;
    AIManager* manager;
    int32_t version;
    bool stopped;
};

// True (and the reading stopped) once a read went past the source's end.
bool AISysLoadCut(AISysLoadRead& r, const char* what) {
    if (r.stopped)
        return true;
    if (BinFileBytesPastEnd() > 0) {
        QO_WARNING("AI data: the file ends inside the %s", what);
        r.stopped = true;
    }
    return r.stopped;
}

// A count the rest of the file can hold, each entry at least `entryBytes`;
// otherwise the reading stops.
bool AISysLoadCountFits(AISysLoadRead& r, const char* what, int32_t count, int64_t entryBytes) {
    if (AISysLoadCut(r, what))
        return false;
    if (count < 0 || int64_t(count) * entryBytes > BinFileBytesLeft()) {
        QO_WARNING("AI data: %d %s do not fit in the file", count, what);
        r.stopped = true;
        return false;
    }
    return true;
}

void AISysLoadReadName(char (&name)[kAIRecordNameSize]) { BinFileRead(name, kAIRecordNameSize); }

AISysLoadName AISysLoadTerminated(const char (&name)[kAIRecordNameSize]) {
    AISysLoadName out;
    QoStrNCpy(out.text, name, int(sizeof out.text));
    return out;
}

AISysLoadName AISysLoadReadNameText() {
    char raw[kAIRecordNameSize];
    AISysLoadReadName(raw);
    return AISysLoadTerminated(raw);
}

// n bytes of the stream: at most capacity - 1 of them and a terminator into
// out, the rest skipped.
void AISysLoadReadText(char* out, int32_t capacity, int32_t n) {
    const int32_t keep = n < capacity - 1 ? n : capacity - 1;
    if (keep > 0)
        BinFileRead(out, keep);
    out[keep > 0 ? keep : 0] = 0;
    if (n > keep)
        BinFileSkip(n - keep);
}

bool AISysLoadSameName(const char (&name)[kAIRecordNameSize], const AISysLoadName& text) {
    return QoStrICmp(AISysLoadTerminated(name).text, text.text) == 0;
}

// The records in order: the manager's objects, else the own arrays. A walk
// steps along the manager's list (each step O(1)) or indexes the array.
template <class Object, class Record>
struct AISysLoadWalk {
    Object* object;  // manager mode: the current object
    Record* array;   // own-array mode
    int32_t count;
    int32_t i;

    Record* Get() const {
        if (array)
            return i < count ? &array[i] : nullptr;
        return object;
    }
    void Step() {
        ++i;
        if (object)
            object = object->Next();
    }
};

using AISysLoadAreaWalk = AISysLoadWalk<AIConvexArea, AIAREA>;
using AISysLoadLocatorWalk = AISysLoadWalk<AIConvexLocator, AILOCATOR>;
using AISysLoadSetWalk = AISysLoadWalk<AIConvexLocatorSet, AILOCATORSET>;
using AISysLoadCreatureWalk = AISysLoadWalk<AIConvexCreature, AICREATURE>;

AISysLoadAreaWalk AISysLoadAreas(const AISysLoadRead& r) {
    if (r.manager)
        return {r.manager->areas.Head(), nullptr, 0, 0};
    return {nullptr, r.sys->areas, r.sys->areas ? r.sys->areaCount : 0, 0};
}
AISysLoadLocatorWalk AISysLoadLocators(const AISysLoadRead& r) {
    if (r.manager)
        return {r.manager->locators.Head(), nullptr, 0, 0};
    return {nullptr, r.sys->locators, r.sys->locators ? r.sys->locatorCount : 0, 0};
}
AISysLoadSetWalk AISysLoadSets(const AISysLoadRead& r) {
    if (r.manager)
        return {r.manager->locatorSets.Head(), nullptr, 0, 0};
    return {nullptr, r.sys->locatorSets, r.sys->locatorSets ? r.sys->locatorSetCount : 0, 0};
}
AISysLoadCreatureWalk AISysLoadCreatures(const AISysLoadRead& r) {
    if (r.manager)
        return {r.manager->creatures.Head(), nullptr, 0, 0};
    return {nullptr, r.sys->creatures, r.sys->creatures ? r.sys->creatureCount : 0, 0};
}

// The first record of the walk whose name equals the text ignoring case.
template <class Walk>
auto AISysLoadFind(Walk w, const AISysLoadName& name) -> decltype(w.Get()) {
    for (; w.Get(); w.Step())
        if (AISysLoadSameName(w.Get()->fixedName, name))
            return w.Get();
    return nullptr;
}

// An own array of count records from the heap (null when it does not fit).
template <class T>
T* AISysLoadArray(AISys* sys, int32_t count, const char* what) {
    if (count <= 0 || int64_t(count) * int64_t(sizeof(T)) > INT32_MAX)
        return nullptr;
    T* array = static_cast<T*>(AISys_HeapAlloc(sys, int32_t(count * int64_t(sizeof(T)))));
    if (!array)
        QO_WARNING("AI data: no room in the AI heap for %d %s", count, what);
    return array;
}

// The graph table entry of the index and the node record of the index in
// it; null for an index outside the table or the graph.
void AISysLoadGraphNode(const AISys* sys, uint8_t graphIndex, uint16_t nodeIndex, void** graph,
                        void** node) {
    *graph = *node = nullptr;
    const AIRouteSet* table = sys->graphData;
    if (!table || !table->routes || graphIndex >= table->count)
        return;
    AIPath* path = table->routes[graphIndex];
    *graph = path;
    if (path && path->nodes && nodeIndex < path->nodeCount)
        *node = &path->nodes[nodeIndex];
}

// ---- Sections --------------------------------------------------------------

void AISysLoadReadAreas(AISysLoadRead& r) {
    constexpr int64_t kEntryBytes = kAIRecordNameSize + 6 * 4 + 2 + 1 + 1;
    const int32_t count = BinFileReadInt();
    if (!AISysLoadCountFits(r, "areas", count, kEntryBytes) || count == 0)
        return;
    if (r.manager) {
        r.manager->SetAreaCount(count);
    } else {
        r.sys->areas = AISysLoadArray<AIAREA>(r.sys, count, "areas");
        r.sys->areaCount = r.sys->areas ? count : 0;
    }
    AISysLoadAreaWalk walk = AISysLoadAreas(r);
    for (int32_t i = 0; i < count; ++i, walk.Step()) {
        AIAREA scratch{};
        AIAREA* area = walk.Get();
        if (!area)
            area = &scratch;
        AISysLoadReadName(area->fixedName);
        BinFileReadVec(&area->position);
        BinFileReadVec(&area->size);
        area->value = uint16_t(BinFileReadShort());
        const uint8_t areaByte = BinFileReadByte();
        BinFileReadByte();
        if (r.version >= 20)
            area->typeFlags = areaByte;
        if (AISysLoadCut(r, "areas"))
            return;
    }
}

void AISysLoadReadLocators(AISysLoadRead& r) {
    const int64_t entryBytes =
        kAIRecordNameSize + 12 + 2 + 1 + 1 + 2 + 8 + (r.version >= 15 ? 4 : 0);
    const int32_t count = BinFileReadInt();
    if (!AISysLoadCountFits(r, "locators", count, entryBytes) || count == 0)
        return;
    if (r.manager) {
        r.manager->SetLocatorCount(count);
    } else {
        r.sys->locators = AISysLoadArray<AILOCATOR>(r.sys, count, "locators");
        r.sys->locatorCount = r.sys->locators ? count : 0;
    }
    const bool placeObjects = r.manager && !r.sys->readFlag;
    AISysLoadLocatorWalk walk = AISysLoadLocators(r);
    for (int32_t i = 0; i < count; ++i, walk.Step()) {
        AILOCATOR scratch{};
        AIConvexLocator* object = walk.object;
        AILOCATOR* locator = walk.Get();
        if (!locator)
            locator = &scratch;
        AISysLoadReadName(locator->fixedName);
        BinFileReadVec(&locator->position);
        if (placeObjects && object) {
            object->SetLongName(AISysLoadTerminated(locator->fixedName).text);
            object->ClearFlag(AIConvexLocator::kSnap);
            object->Relocate();
        }
        locator->yaw = int32_t(BinFileReadShort());
        const uint8_t graphIndex = BinFileReadByte();
        locator->recordByte = BinFileReadByte();
        const uint16_t nodeIndex = BinFileReadUShort();
        AISysLoadGraphNode(r.sys, graphIndex, nodeIndex, &locator->recordGraph,
                           &locator->recordNode);
        locator->recordFloats[0] = BinFileReadFloat();
        locator->recordFloats[1] = BinFileReadFloat();
        if (r.version >= 15) {
            locator->crc = BinFileReadUInt();
            if (placeObjects)
                locator->yaw = int32_t(locator->crc);
        }
        if (AISysLoadCut(r, "locators"))
            return;
    }
}

void AISysLoadReadSets(AISysLoadRead& r) {
    constexpr int64_t kEntryBytes = kAIRecordNameSize + 4;
    const int32_t count = BinFileReadInt();
    if (!AISysLoadCountFits(r, "locator sets", count, kEntryBytes) || count == 0)
        return;
    if (r.manager) {
        r.manager->SetLocatorSetCount(count);
    } else {
        r.sys->locatorSets = AISysLoadArray<AILOCATORSET>(r.sys, count, "locator sets");
        r.sys->locatorSetCount = r.sys->locatorSets ? count : 0;
    }
    AISysLoadSetWalk walk = AISysLoadSets(r);
    for (int32_t i = 0; i < count; ++i, walk.Step()) {
        AILOCATORSET scratch{};
        AIConvexLocatorSet* object = walk.object;
        AILOCATORSET* set = walk.Get();
        if (!set)
            set = &scratch;
        AISysLoadReadName(set->fixedName);
        // Only the low byte counts, as a signed number.
        const int32_t members = int8_t(BinFileReadInt() & 0xFF);
        for (int32_t m = 0; m < members; ++m) {
            const uint8_t index = BinFileReadByte();
            if (object)
                if (AIConvexLocator* l = r.manager->GetLocatorByIndex(index))
                    object->AddLocator(l);
        }
        if (AISysLoadCut(r, "locator sets"))
            return;
    }
}

// The creature's named reference: i32 flag, then a 16-character name when
// it is not 0.
bool AISysLoadReadReference(AISysLoadName* name) {
    if (BinFileReadInt() == 0)
        return false;
    *name = AISysLoadReadNameText();
    return true;
}

int64_t AISysLoadCreatureBytes(int32_t v) {
    int64_t bytes = kAIRecordNameSize * 2 + (v >= 14 ? 32 : 16) + (v >= 21 ? 1 : 0) + 12 + 2 +
                    (v >= 16 ? 1 : 0) + 2 + 16 + 4;
    bytes += v >= 3 ? 16 : 0;
    bytes += (v >= 4 ? 4 : 0) + (v >= 6 ? 4 : 0) + (v >= 17 ? 4 : 0) + (v >= 23 ? 4 : 0);
    bytes += (v >= 8 ? 12 : 0) + (v >= 10 ? 4 : 0) + (v >= 11 ? 20 : 0);
    return bytes;
}

float AISysLoadSense(AIHostTypeFloatFn hook, int32_t type, float fallback) {
    return hook ? hook(type) : fallback;
}

void AISysLoadCreatureEntry(AISysLoadRead& r, AICREATURE* c, AIConvexCreature* object) {
    const int32_t v = r.version;
    AISysLoadReadName(c->fixedName);
    AISysLoadReadName(c->scriptName);
    if (c->scriptName[0] == 0)
        AIRecordName_Set(c->scriptName, "default");

    char typeName[kAISysTypeNameSize];
    AISysLoadReadText(typeName, kAISysTypeNameSize, v >= 14 ? 32 : 16);
    if (AIHost_TypeByName)
        c->characterType = int16_t(AIHost_TypeByName(typeName));
    c->itemType = 0;
    if (v >= 21) {
        char itemName[kAISysTypeNameSize];
        const int32_t n = BinFileReadByte();
        AISysLoadReadText(itemName, kAISysTypeNameSize, n);
        if (n > 0 && g_aiSysLoadItemFn)
            c->itemType = int16_t(g_aiSysLoadItemFn(c->characterType, itemName));
    }

    BinFileReadVec(&c->position);
    if (object && !r.sys->readFlag)
        object->Relocate();
    c->yaw = int32_t(BinFileReadShort());
    if (v >= 16)
        c->assignedSet = BinFileReadByte();
    c->creatureCount = BinFileReadByte();
    c->creaturesPerRow = BinFileReadByte();
    c->validSlots = BinFileReadUInt();
    c->rowSpacing = BinFileReadFloat();
    c->columnSpacing = BinFileReadFloat();
    c->flags = BinFileReadUInt();
    const uint8_t graphIndex = BinFileReadByte();
    c->recordByte = BinFileReadByte();
    const uint16_t nodeIndex = BinFileReadUShort();
    AISysLoadGraphNode(r.sys, graphIndex, nodeIndex, &c->recordGraph, &c->recordNode);
    if (v >= 3)
        for (float& p : c->scriptParams)
            p = BinFileReadFloat();

    AISysLoadName name;
    if (v >= 4)
        c->triggerArea =
            AISysLoadReadReference(&name) ? AISysLoadFind(AISysLoadAreas(r), name) : nullptr;
    if (v >= 6)
        c->locator =
            AISysLoadReadReference(&name) ? AISysLoadFind(AISysLoadLocators(r), name) : nullptr;
    if (v >= 17)
        c->respawnLocator =
            AISysLoadReadReference(&name) ? AISysLoadFind(AISysLoadLocators(r), name) : nullptr;
    if (v >= 23)
        c->locatorSet =
            AISysLoadReadReference(&name) ? AISysLoadFind(AISysLoadSets(r), name) : nullptr;

    if (v >= 8) {
        c->activateDifficulty = BinFileReadByte();
        c->minRespawns = BinFileReadByte();
        c->maxRespawns = BinFileReadByte();
        c->activateType = BinFileReadByte();
        c->minRespawnTime = BinFileReadFloat();
        c->maxRespawnTime = BinFileReadFloat();
    } else {
        const AICreatureDefaults& d = g_aiSysLoadDefaults;
        c->activateDifficulty = d.activateDifficulty;
        c->minRespawns = d.minRespawns;
        c->maxRespawns = d.maxRespawns;
        c->activateType = 0;
        c->minRespawnTime = d.minRespawnTime;
        c->maxRespawnTime = d.maxRespawnTime;
    }
    c->staggerStart = v >= 10 ? BinFileReadFloat() : 0.0f;
    if (c->activateType == 1) {
        name = AISysLoadReadNameText();
        c->activationArea = AISysLoadFind(AISysLoadAreas(r), name);
    }

    // The senses in record order, each with the host's default of the same
    // place in this list.
    float* senses[4] = {&c->viewDistance, &c->hearingDistance, &c->minViewHeight,
                        &c->maxViewHeight};
    const AIHostTypeFloatFn hooks[4] = {AIHost_DefaultViewDistance, AIHost_DefaultHearDistance,
                                        AIHost_DefaultMaxViewHeight, AIHost_DefaultMinViewHeight};
    if (v >= 11) {
        for (float* s : senses)
            *s = BinFileReadFloat();
        BinFileSkip(4);
        for (int32_t k = 0; k < 4; ++k)
            if (*senses[k] == 0.0f && hooks[k])
                *senses[k] = hooks[k](c->characterType);
    } else {
        for (int32_t k = 0; k < 4; ++k)
            *senses[k] = AISysLoadSense(hooks[k], c->characterType, 1.0f);
    }
}

void AISysLoadReadCreatures(AISysLoadRead& r) {
    const int32_t count = BinFileReadInt();
    if (!AISysLoadCountFits(r, "creatures", count, AISysLoadCreatureBytes(r.version)) || count == 0)
        return;
    if (r.manager) {
        r.manager->SetCreatureCount(count);
    } else {
        r.sys->creatures = AISysLoadArray<AICREATURE>(r.sys, count, "creatures");
        r.sys->creatureCount = r.sys->creatures ? count : 0;
    }
    AISysLoadCreatureWalk walk = AISysLoadCreatures(r);
    for (int32_t i = 0; i < count; ++i, walk.Step()) {
        AICREATURE scratch{};
        AIConvexCreature* object = walk.object;
        AICREATURE* c = walk.Get();
        AISysLoadCreatureEntry(r, c ? c : &scratch, object);
        if (AISysLoadCut(r, "creatures"))
            return;
    }
}

char* AISysLoadHeapText(AISys* sys, const char* text) {
    const int32_t n = int32_t(std::strlen(text)) + 1;
    char* copy = static_cast<char*>(AISys_HeapAlloc(sys, n));
    if (copy)
        std::memcpy(copy, text, size_t(n));
    return copy;
}

void AISysLoadReadCreatureSets(AISysLoadRead& r) {
    if (r.version < 22) {
        char name[32];
        for (int32_t i = 0; i < kAICreatureSets; ++i) {
            std::snprintf(name, sizeof name, "CreatureSet%d", i);
            r.sys->creatureSets[i] = AISysLoadHeapText(r.sys, name);
        }
        return;
    }
    for (int32_t i = 0; i < kAICreatureSets; ++i) {
        const int32_t n = BinFileReadInt();
        if (AISysLoadCut(r, "creature sets"))
            return;
        uintptr_t at = reinterpret_cast<uintptr_t>(r.sys->heapCursor);
        const uintptr_t heapEnd = reinterpret_cast<uintptr_t>(r.sys->heapEnd);
        int64_t room = 0;
        if (at && heapEnd)
            room = QoArenaAlign(&at, heapEnd, kAISysLoadAlign) ? int64_t(heapEnd - at) : -1;
        if (n < 0 || n > BinFileBytesLeft() || n > room) {
            QO_WARNING("AI data: creature set %d of %d bytes refused", i, n);
            r.stopped = true;
            return;
        }
        if (n == 0) {
            r.sys->creatureSets[i] = AISysLoadHeapText(r.sys, "");
            continue;
        }
        char* text = static_cast<char*>(AISys_HeapAlloc(r.sys, n));
        if (!text) {
            r.stopped = true;
            return;
        }
        BinFileRead(text, n);
        text[n - 1] = 0;
        r.sys->creatureSets[i] = text;
    }
}

void AISysLoadReadObstacles(AISysLoadRead& r, QoScene* scene) {
    const int32_t v = r.version;
    const int64_t entryBytes = 24 + (v >= 15 ? 14 : 2) + 3;
    const int32_t count = BinFileReadInt();
    if (!AISysLoadCountFits(r, "obstacles", count, entryBytes) || count == 0)
        return;
    r.sys->obstacles = AISysLoadArray<AIObstacle>(r.sys, count, "obstacles");
    r.sys->obstacleCount = r.sys->obstacles ? count : 0;
    for (int32_t i = 0; i < count; ++i) {
        AIObstacle scratch{};
        AIObstacle* o = r.sys->obstacles ? &r.sys->obstacles[i] : &scratch;
        BinFileReadVec(&o->position);
        o->position.w = 1.0f;
        o->radius = BinFileReadFloat();
        o->extra[0] = o->extra[1] = o->radius;
        o->top = BinFileReadFloat();
        o->bottom = BinFileReadFloat();
        o->topOffset = o->top - o->position.y;
        o->bottomOffset = o->bottom - o->position.y;
        if (v >= 15) {
            o->value2 = BinFileReadUInt();
            o->extra[0] = BinFileReadFloat();
            o->extra[1] = BinFileReadFloat();
            o->byte1 = BinFileReadByte();
            BinFileReadByte();
        } else {
            BinFileSkip(2);
        }
        BinFileReadByte();
        o->byte2 = BinFileReadByte();
        const int32_t n = BinFileReadByte();
        if (n > 0) {
            char name[kAISysLoadObjectNameSize];
            AISysLoadReadText(name, kAISysLoadObjectNameSize, n);
            QoHSpecial handle{};
            if (QoSpecialFind(scene, &handle, name)) {
                o->found = 1;
                auto* kept = static_cast<QoHSpecial*>(AISys_HeapAlloc(r.sys, sizeof(QoHSpecial)));
                if (kept) {
                    *kept = handle;
                    o->hasObject = 1;
                }
                o->object = kept;
            }
            BinFileReadVec(&o->objectOffset);
            o->objectOffset.w = 0.0f;
            if (v >= 15)
                o->value1 = BinFileReadUInt();
        }
        o->inUse = 1;
        if (AISysLoadCut(r, "obstacles"))
            return;
    }
}

// True when a name of n characters (snprintf's answer) fit in the buffer.
bool AISysLoadFits(int n, const char* what) {
    if (n >= 0 && n < kAISysLoadPathSize)
        return true;
    QO_WARNING("AI data: the name of the %s is too long", what);
    return false;
}

}  // namespace

int32_t AISys_ReadStream(AISys* sys, uintptr_t* cursor, uintptr_t end) {
    if (!sys)
        return -1;
    AISysLoadRead r{sys, sys->manager, 0, false};
    r.version = BinFileReadInt();
    if (AISysLoadCut(r, "version"))
        return 0;
    sys->graphData = AIRoutes_Load(r.version, sys->scene, &sys->heapCursor, sys->heapEnd);
    if (r.version >= 4)
        AISysLoadReadAreas(r);
    if (!sys->graphData || r.stopped)
        return 0;
    if (r.version >= 6)
        AISysLoadReadLocators(r);
    if (!r.stopped && r.version >= 18)
        AISysLoadReadSets(r);
    if (!r.stopped)
        AISysLoadReadCreatures(r);
    if (!r.stopped)
        AISysLoadReadCreatureSets(r);
    if (!r.stopped && r.version >= 13)
        AISysLoadReadObstacles(r, sys->scene);
    if (r.stopped)
        return 0;
    if (r.version >= 7 && AIHost_AfterAIDataLoad)
        AIHost_AfterAIDataLoad(sys, r.version, sys->scene, cursor, end);
    return 1;
}

namespace {

// Steps 3 to 7 of the load: with AIScript_SetUsePak the archive image
// (loaded high; *image, null without), the file read into the record (its
// manager or its own arrays) when it is to be read, the heap given back
// for a negative heapBytes, the first graph made current and the path list.
void AISysLoadFile(AISys* sys, AIManager* manager, uintptr_t* cursor, uintptr_t* end,
                   int32_t heapBytes, const char* root, const char* folder, const char* subFolder,
                   const char* levelFile, void** imageOut) {
    void* image = nullptr;
    if (AIScript_GetUsePak()) {
        char pakName[kAISysLoadPathSize];
        if (AISysLoadFits(std::snprintf(pakName, sizeof pakName, "%sLevels\\%s\\%s\\ai.pak", root,
                                        folder, subFolder),
                          "archive") &&
            QoFileSize(pakName) > 0) {
            int64_t size = 0;
            image = QoFileLoadHigh(pakName, *cursor, *end, int32_t(kAISysLoadAlign), &size);
            if (image && !QoPakDirValidate(image, size)) {
                QO_WARNING("AI data: \"%s\" is not a whole archive", pakName);
                image = nullptr;
            }
        }
    }
    // What the arena may give while the image is in use: the part below it.
    const uintptr_t usableEnd = image ? reinterpret_cast<uintptr_t>(image) : *end;

    // 3. to 5. The file.
    const bool read = sys->readFlag || !manager || manager->CountObjects() == 0;
    if (read && levelFile) {
        int32_t open = 0;
        if (image) {
            char member[kAISysLoadPathSize];
            if (AISysLoadFits(std::snprintf(member, sizeof member, "%s.ai2", levelFile),
                              "archive member") &&
                QoPakDirFind(image, member) > 0) {
                BinFileSetNextSource(kBinFileSourceFile);
                BinFileSetPakDir(image);
                open = BinFileOpen(member, kBinFileRead);
            }
        }
        char looseName[kAISysLoadPathSize];
        if (!open &&
            AISysLoadFits(std::snprintf(looseName, sizeof looseName, "%sLevels\\%s\\%s\\%s.ai2",
                                        root, folder, subFolder, levelFile),
                          "AI data file")) {
            BinFileSetPakDir(nullptr);
            BinFileSetNextSource(kBinFileSourceFile);
            open = BinFileOpen(looseName, kBinFileRead);
        }
        if (open) {
            AISys_ReadStream(sys, cursor, usableEnd);
            BinFileClose();
        } else {
            BinFileSetPakDir(nullptr);
            BinFileSetNextSource(kBinFileSourceNone);
        }
    }

    // 6. The heap given back down to what was used, when nothing was taken
    // from the arena after it.
    if (heapBytes < 0 && sys->heapBase) {
        if (*cursor == reinterpret_cast<uintptr_t>(sys->heapEnd)) {
            sys->heapEnd = sys->heapCursor;
            sys->heapSize = int32_t(sys->heapCursor - sys->heapBase);
            *cursor = reinterpret_cast<uintptr_t>(sys->heapCursor);
        } else {
            QO_WARNING("AI data: the arena was used after the AI heap; the heap stays whole");
        }
    }

    // 7. The first graph is the current one.
    if (AIRouteSet* table = sys->graphData)
        if (table->count > 0 && table->routes && table->routes[0] &&
            table->current != table->routes[0])
            table->current = table->routes[0];
    // The path code reads the same routes and groups through the path list.
    if (const AIRouteSet* table = sys->graphData; table && table->count > 0 && table->routes) {
        sys->paths.count = table->count;
        sys->paths.paths = table->routes;
        sys->paths.levelPath = table->current;
        sys->paths.junctions = table->groups;
        sys->paths.junctionCount = table->groupCount;
    }

    *imageOut = image;
}

}  // namespace

AISys* AISysLoad(uintptr_t* cursor, uintptr_t* end, int32_t heapBytes, QoScene* scene,
                 const char* levelFolder, const char* levelFile, const char* aiFolder,
                 ThingManager* thingManager, int32_t sceneIndex) {
    if (!cursor || !end || !*cursor || !*end || *end <= *cursor || *end - *cursor <= sizeof(AISys))
        return nullptr;
    // 1. The record, then the heap.
    void* at = QoArenaReserve(cursor, *end, sizeof(AISys), kAISysLoadAlign);
    if (!at)
        return nullptr;
    std::memset(at, 0, sizeof(AISys));
    AISys* sys = new (at) AISys();
    const int64_t requested = heapBytes < 0 ? -int64_t(heapBytes) : int64_t(heapBytes);
    sys->heapSize = int32_t(requested > INT32_MAX ? INT32_MAX : requested);
    if (void* heap = QoArenaReserve(cursor, *end, uint64_t(requested), kAISysLoadAlign)) {
        std::memset(heap, 0, size_t(requested));
        sys->heapBase = static_cast<uint8_t*>(heap);
        sys->heapEnd = sys->heapBase + requested;
        sys->heapCursor = sys->heapBase;
    } else {
        QO_WARNING("AI data: no room for an AI heap of %lld bytes", (long long)requested);
    }

    // 2. The managers and the read flag.
    sys->thingManager = thingManager;
    sys->scene = scene;
    AIManager* manager =
        thingManager ? static_cast<AIManager*>(thingManager->GetObjectManager(kEdPlaceableKindAI))
                     : nullptr;
    // The manager makes the file's objects in its level-editor scene: one
    // that is not that scene's manager (the level's scene is not made yet,
    // or the level has none) would drop them, so the record keeps them.
    if (manager && AIManager::ForScene(sceneIndex) != manager)
        manager = nullptr;
    AISys_AttachManager(sys, manager, sceneIndex);

    // The names.
    const char* root = AI_GetDataRoot();
    const char* folder = levelFolder ? levelFolder : "";
    const char* subFolder = aiFolder ? aiFolder : "";
    char scriptFolder[kAISysLoadPathSize];
    const bool haveScriptFolder =
        AISysLoadFits(std::snprintf(scriptFolder, sizeof scriptFolder, "%sLevels\\%s\\%s", root,
                                    folder, subFolder),
                      "script folder");

    void* image = nullptr;
    AISysLoadFile(sys, manager, cursor, end, heapBytes, root, folder, subFolder, levelFile, &image);
    // What the arena may give while the image is in use: the part below it.
    const uintptr_t usableEnd = image ? reinterpret_cast<uintptr_t>(image) : *end;

    // 8. The level scripts, kept below the archive image. They come after
    // the paths: a line naming a route node looks it up when the scripts
    // are linked, at the end of their load.
    if (haveScriptFolder)
        AIScript_LoadLevel(image, scriptFolder, cursor, usableEnd, sys);

    // 9. Every area knows its AI system.
    AISysLoadRead r{sys, manager, 0, false};
    for (AISysLoadAreaWalk walk = AISysLoadAreas(r); walk.Get(); walk.Step())
        walk.Get()->sys = sys;
    return sys;
}

int32_t AISys_ReadIntoSceneManager(AISys* sys, AIManager* manager, int32_t sceneIndex,
                                   uintptr_t* cursor, uintptr_t* end, const char* levelFolder,
                                   const char* levelFile, const char* aiFolder) {
    if (!sys || !manager || sys->manager || !cursor || !end || !*cursor || *end <= *cursor ||
        AIManager::ForScene(sceneIndex) != manager)
        return 0;
    // What the record read into its own arrays is let go of (it stays in
    // the arena unused): the manager holds the level objects from now on.
    sys->areas = nullptr;
    sys->areaCount = 0;
    sys->locators = nullptr;
    sys->locatorCount = 0;
    sys->locatorSets = nullptr;
    sys->locatorSetCount = 0;
    sys->creatures = nullptr;
    sys->creatureCount = 0;
    for (char*& name : sys->creatureSets)
        name = nullptr;
    sys->obstacles = nullptr;
    sys->obstacleCount = 0;
    sys->graphData = nullptr;
    sys->paths.count = 0;
    sys->paths.paths = nullptr;
    sys->paths.levelPath = nullptr;
    sys->paths.junctions = nullptr;
    sys->paths.junctionCount = 0;
    AISys_AttachManager(sys, manager, sceneIndex);
    void* image = nullptr;
    AISysLoadFile(sys, manager, cursor, end, 0, AI_GetDataRoot(), levelFolder ? levelFolder : "",
                  aiFolder ? aiFolder : "", levelFile, &image);
    AISysLoadRead r{sys, manager, 0, false};
    for (AISysLoadAreaWalk walk = AISysLoadAreas(r); walk.Get(); walk.Step())
        walk.Get()->sys = sys;
    // The level scripts' lines look their names up again among the
    // manager's objects.
    AIScript_LinkLevel(sys);
    return 1;
}

void AISys_SetCreatureDefaults(const AICreatureDefaults& defaults) {
    g_aiSysLoadDefaults = defaults;
}
const AICreatureDefaults& AISys_GetCreatureDefaults() { return g_aiSysLoadDefaults; }
void AISys_SetItemCallback(AISysItemTypeFn fn) { g_aiSysLoadItemFn = fn; }

void AISysLoadResetForTests() {
    g_aiSysLoadDefaults = kAISysLoadStartDefaults;
    g_aiSysLoadItemFn = nullptr;
}
