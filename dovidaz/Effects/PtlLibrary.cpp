/*
 * Reads binary particle libraries into the shared type table and, for level libraries, the
 * placed-emitter records, and takes both out again. Particles_LoadLibrary picks a slot, checks the
 * version, then reads group names, types and placed emitters in file order through the one open
 * BinFile, so a field left unread shifts all that follow. A placed record's handle holds its
 * state: -1 is free, kPlacedNotStarted is loaded but not running, other values name an emitter.
 * Unloading a slot other than 0 frees its placed records; unloading slot 0 empties the type table.
 * The camera points at the end serve distance queries.
 */
#include "dovidaz/Effects/PtlLibrary.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/Sound/SoundInterface.h"

#include <cmath>
#include <cstring>

constinit PtlLibraryState g_ptlLibrary = {};

namespace {

// The count of types each slot's last load entered, for the log.
constinit int32_t g_ptlSlotTypes[kPtlSlots] = {};

// Does its work on the first call and returns at once afterwards. The free mark of a placed record
// is -1, so the handles have to be set before anything scans for free records.
void PtlLibrary_ready() {
    PtlLibraryState& l = g_ptlLibrary;
    if (l.ready)
        return;
    l.ready = 1;
    for (PlacedEmitter& p : l.placed)
        p.handle = -1;
    for (PtlSlot& s : l.slots)
        s.writable = 1;
    l.currentSlot = -1;
}

// Names are fixed 16-byte fields. The last byte is overwritten, so at most 15 characters survive
// and a field without a terminator cannot run on.
void PtlLibrary_readName(char (&name)[16]) {
    BinFileRead(name, 16);
    name[15] = '\0';
}

// Frames at 60 per second to seconds: 90 gives 1.5.
float PtlLibrary_frames(int16_t frames) { return float(frames) / 60.0f; }

// Replaces an index that is out of range by 0 instead of failing the record: with size 5, 4 is
// kept and 5 becomes 0.
uint8_t PtlLibrary_below(uint8_t value, int32_t size, const char* what) {
    if (value < size)
        return value;
    QoWarning("Particle library: %s %d outside 0..%d, read as 0", what, value, size - 1);
    return 0;
}

// Clamps to 0..255 and drops the fraction, so 254.9 gives 254. The negated comparison also sends
// NaN to 0, before a conversion that would be undefined for it.
uint8_t PtlLibrary_colourByte(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(int32_t(v));
}

void PtlLibrary_readEnvelope(ParticleTimeValue* envelope) {
    for (int32_t i = 0; i < kParticleEnvelopeSize; ++i) {
        envelope[i].time = BinFileReadFloat();
        envelope[i].value = BinFileReadFloat();
    }
}

// Returns -1, no sound, for an empty name or while there is no sound interface. Ids are looked up
// once during the load, so the interface has to exist by then.
int32_t PtlLibrary_soundId(const char* name) {
    if (!name[0] || !g_soundInterface)
        return -1;
    return g_soundInterface->FindSample(name);
}

// Stops the emitter only if one was started. The callers set the handle to -1 themselves
// afterwards.
void PtlLibrary_stopPlacedRecord(PlacedEmitter& p) {
    if (p.handle != -1 && p.handle != kPlacedNotStarted)
        Particles_StopEmitter(&p.handle);
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

bool Particles_ReadType(ParticleType* t, int32_t v) {
    // The order of the reads is the file format. A test on v tells which versions hold a field; a
    // version without it gets a default or keeps the zero from the clear below.
    if (!t)
        return false;
    // Taken before the first read and compared at the end, so one test covers the whole record and
    // bytes missed earlier do not count against it.
    const int64_t pastBefore = BinFileBytesPastEnd();
    std::memset(t, 0, sizeof *t);
    PtlLibrary_readName(t->name);
    if (v >= 43) {
        const int8_t group = BinFileReadChar();
        // Above 32, and below 0, is no group of the table.
        t->group = group > kParticleLevelGroup || group < 0 ? 0 : group;
    }
    const int16_t rate = BinFileReadShort();
    // Before version 28 a positive rate is multiplied by 60. 546 gives 32760, which still fits 16
    // bits; 547 would give 32820, so it becomes 32767. A negative rate divides instead: -4 gives
    // 15, and anything below -60 gives 0.
    if (v >= 28)
        t->rate = rate;
    else if (rate > 0)
        t->rate = int16_t(rate > 546 ? 32767 : rate * 60);
    else if (rate < 0)
        t->rate = int16_t(-60 / rate);
    t->maxLive = BinFileReadShort();
    if (v >= 28) {
        t->startPhase = BinFileReadFloat();
        t->onTime = BinFileReadFloat();
        t->randomOnTime = BinFileReadFloat();
        t->offTime = BinFileReadFloat();
        t->randomOffTime = BinFileReadFloat();
    } else {
        t->startPhase = PtlLibrary_frames(BinFileReadShort());
        t->onTime = PtlLibrary_frames(BinFileReadShort());
        t->randomOnTime = PtlLibrary_frames(BinFileReadShort());
        t->offTime = PtlLibrary_frames(BinFileReadShort());
        t->randomOffTime = PtlLibrary_frames(BinFileReadShort());
    }
    // The on time lasts at least one period of the rate: at rate 10 a shorter time is raised to
    // 0.1. The test for 0 keeps the division valid.
    if (t->rate != 0 && t->onTime < 1.0f / float(t->rate))
        t->onTime = 1.0f / float(t->rate);
    t->shape = PtlLibrary_below(BinFileReadByte(), kPtlShapes, "shape");
    t->special = PtlLibrary_below(BinFileReadByte(), kPtlSpecials, "special");
    if (v >= 35)
        t->byteA = BinFileReadByte();
    t->kind = PtlLibrary_below(BinFileReadByte(), kPtlKinds, "kind");
    if (v >= 46)
        t->textureSet = PtlLibrary_below(BinFileReadByte(), kParticleTextureSets, "texture set");
    // Older layouts hold bytes here that have no field in the record. They must still be passed
    // over, here and at the skips below, or the later fields would be read from the wrong place.
    if (v < 39)
        BinFileSkip(1);
    if (v >= 40)
        t->orientFlag = BinFileReadByte();
    t->valueA = BinFileReadFloat();
    if (v >= 6) {
        t->cutOnRadius = BinFileReadFloat();
        t->cutOffRadius = BinFileReadFloat();
    } else {
        // cutOnRadius stays 0 from the clear for these versions.
        t->cutOffRadius = 25.0f;
    }
    if (v >= 10)
        t->drawCutOffRadius = BinFileReadFloat();
    if (v >= 23)
        t->soundCutOffRadius = BinFileReadFloat();
    t->cameraCutOffRadius = v >= 24 ? BinFileReadFloat() : 0.5f;
    if (v < 7)
        BinFileSkip(8);
    t->emitterVelocity = BinFileReadFloat();
    for (float& f : t->emitterVariation)
        f = BinFileReadFloat();
    if (v < 18)
        BinFileSkip(12);
    for (float& f : t->randomStart)
        f = BinFileReadFloat();
    if (v < 18)
        BinFileSkip(12);
    // Only versions 18 and 19 need this, and only for shape 6: a stored third component of 2.5
    // becomes 5. The shape has to be read before this point.
    if ((v == 18 || v == 19) && t->shape == 6) {
        t->emitterVariation[2] *= 2.0f;
        t->randomStart[2] *= 2.0f;
    }
    if (v >= 29)
        for (float& f : t->startVelocity)
            f = BinFileReadFloat();
    for (float& f : t->shapeVectors)
        f = BinFileReadFloat();
    t->gravity = BinFileReadFloat();
    t->life = BinFileReadFloat();
    t->valueB = BinFileReadShort();
    if (v >= 47) {
        t->valueC = BinFileReadChar();
    } else {
        BinFileSkip(6);
        t->valueC = 1;
    }
    // Set ahead of the version test because version 49 stores valueF but neither of these two, and
    // older versions store none of the three.
    t->valueD = 1.0f;
    t->valueE = 0.1f;
    if (v >= 50) {
        t->valueF = BinFileReadUInt();
        t->valueD = BinFileReadFloat();
        t->valueE = BinFileReadFloat();
    } else if (v == 49) {
        BinFileSkip(1);
        BinFileSkip(4);
        t->valueF = BinFileReadUInt();
    }
    for (float& f : t->jitter)
        f = BinFileReadFloat();
    for (ParticleColourEntry& c : t->colours) {
        c.time = BinFileReadFloat();
        // From version 33 a colour is four bytes. Before that it is three floats, clamped to
        // bytes, and the fourth byte stays 0.
        if (v >= 33) {
            BinFileRead(c.colour, 4);
        } else {
            c.colour[0] = PtlLibrary_colourByte(BinFileReadFloat());
            c.colour[1] = PtlLibrary_colourByte(BinFileReadFloat());
            c.colour[2] = PtlLibrary_colourByte(BinFileReadFloat());
        }
    }
    PtlLibrary_readEnvelope(t->alpha);
    if (v >= 21) {
        t->valueG = BinFileReadFloat();
        t->valueH = BinFileReadFloat();
    } else {
        t->valueG = t->valueH = 0.125f;
    }
    t->minSize = BinFileReadFloat();
    t->maxSize = BinFileReadFloat();
    PtlLibrary_readEnvelope(t->width);
    PtlLibrary_readEnvelope(t->height);
    t->minRotation = BinFileReadFloat();
    t->maxRotation = BinFileReadFloat();
    PtlLibrary_readEnvelope(t->rotation);
    PtlLibrary_readEnvelope(t->envelopeA);
    PtlLibrary_readEnvelope(t->envelopeB);
    for (float& f : t->textureRect)
        f = BinFileReadFloat();
    PtlLibrary_readEnvelope(t->hitRadius);
    const int8_t hits = BinFileReadChar();
    // Kept within 0..kPtlHitPoints: a negative count means none, a larger one is cut to the limit.
    t->hitPointCount = hits < 0 ? 0 : hits > kPtlHitPoints ? kPtlHitPoints : hits;
    if (v >= 17)
        t->drawLayer = PtlLibrary_below(BinFileReadByte(), kPtlDrawLayers, "draw layer");
    // Comes after the draw layer is read, so that this kind overrides the file's value while the
    // byte is still consumed.
    if (t->kind == kParticleLargeKind)
        t->drawLayer = 2;
    t->hitMask = v >= 31 ? BinFileReadByte() : 3;
    if (v >= 32) {
        t->ignoreRange = BinFileReadByte();
        t->valueK = BinFileReadFloat();
        t->valueL = BinFileReadFloat();
        t->valueM = BinFileReadFloat();
    } else {
        t->valueK = t->valueL = t->valueM = 1.0f;
    }
    t->rateDivisor = v >= 36 ? BinFileReadFloat() : 4.0f;
    // Raises small divisors in version 36 alone: a stored 2 becomes 4 there, but stays 2 from
    // version 37 on.
    if (v == 36 && t->rateDivisor < 4.0f)
        t->rateDivisor = 4.0f;
    if (v >= 30) {
        t->pulseOffsetScale = BinFileReadFloat();
        t->pulseRadiusScale = BinFileReadFloat();
        t->pulseDuration = BinFileReadFloat();
        for (auto& envelope : t->pulse)
            PtlLibrary_readEnvelope(envelope);
    } else {
        // Older records get a pulse that runs from value 0 at time 0 to value 1 at time 1.
        // pulseDuration stays 0.
        t->pulseOffsetScale = 1.0f;
        t->pulseRadiusScale = 0.1f;
        for (auto& envelope : t->pulse) {
            envelope[0] = {0.0f, 0.0f};
            envelope[1] = {1.0f, 1.0f};
        }
    }
    // The clear left id 0, so entries without a sound are set to -1 before any are read.
    for (ParticleTypeSound& s : t->sounds)
        s = {-1, 0, 0};
    if (v >= 23) {
        // An entry takes 24 bytes, a 16-byte name and two integers. The size is worked out in 64
        // bits so that a huge count cannot wrap round and pass the test.
        int32_t count = BinFileReadInt();
        if (count < 0)
            count = 0;
        // Entries beyond the fourth are read and dropped; a count the file
        // cannot hold ends the record as cut short.
        if (int64_t(count) * 24 > BinFileBytesLeft())
            return false;
        if (count > kPtlSoundEntries)
            QoWarning("Particle library: type \"%s\" has %d sounds, the first 4 are kept", t->name,
                      count);
        for (int32_t i = 0; i < count; ++i) {
            char name[16];
            PtlLibrary_readName(name);
            const int32_t mode = BinFileReadInt();
            const int32_t value = BinFileReadInt();
            if (i < kPtlSoundEntries)
                t->sounds[i] = {PtlLibrary_soundId(name), mode, value};
        }
    } else if (v >= 11) {
        // Versions 11 to 22 store sound ids directly and fill every entry, with no count and no
        // names to look up.
        for (ParticleTypeSound& s : t->sounds) {
            s.id = BinFileReadInt();
            s.mode = BinFileReadInt();
            s.value = BinFileReadInt();
        }
    }
    if (v >= 41)
        t->ghostCount = BinFileReadChar();
    else if (v >= 16)
        t->ghostCount = int8_t(BinFileReadInt() & 0xFF);
    // The low byte taken from an older record can turn negative as int8_t: 200 becomes -56 and
    // ends as 0.
    if (t->ghostCount < 0)
        t->ghostCount = 0;
    if (v >= 16)
        t->ghostSeparation = BinFileReadFloat();
    int32_t star = 5;
    if (v >= 41)
        star = BinFileReadByte();
    else if (v >= 25)
        star = BinFileReadInt() & 0xFF;
    // Kept within 3 to 20: 0 gives 3 and 40 gives 20. Versions before 25 store no count and get 5.
    t->starPoints = uint8_t(star < 3 ? 3 : star > 20 ? 20 : star);
    t->starInnerRatio = v >= 25 ? BinFileReadFloat() : 0.5f;
    if (v >= 26)
        t->growInTime = BinFileReadFloat();
    if (v >= 42)
        t->valueS = BinFileReadByte();
    if (v >= 44)
        t->drag = BinFileReadFloat();
    t->busy = 0;
    t->state = 1;
    // 0 is a valid emitter index, so the cleared memory would claim emitter 0; -1 marks an empty
    // entry.
    for (int16_t& h : t->ownedEmitters)
        h = -1;
    t->variantScale = 1.0f;
    t->variantBase = 0;
    t->bakedTable = nullptr;
    t->lastUsed = 0.0f;
    // False means that a read ran past the end. The record is then only partly filled, and the
    // caller has to discard it.
    return BinFileBytesPastEnd() == pastBefore;
}

bool Particles_ReadPlaced(PlacedEmitter* p, int32_t v) {
    if (!p)
        return false;
    const int64_t pastBefore = BinFileBytesPastEnd();
    *p = PlacedEmitter{};
    p->position.x = BinFileReadFloat();
    p->position.y = BinFileReadFloat();
    p->position.z = BinFileReadFloat();
    // Before version 7 only the two emit angles are stored, as integers whose low 16 bits count.
    if (v >= 7) {
        p->placeAngleZ = BinFileReadShort();
        p->placeAngleY = BinFileReadShort();
        p->emitAngleZ = BinFileReadShort();
        p->emitAngleY = BinFileReadShort();
    } else {
        p->emitAngleZ = int16_t(BinFileReadInt() & 0xFFFF);
        p->emitAngleY = int16_t(BinFileReadInt() & 0xFFFF);
    }
    if (v >= 22)
        p->emitAngleX = BinFileReadShort();
    // Versions 8 to 33 store the phase in frames: 30 gives 0.5.
    if (v >= 34)
        p->phase = BinFileReadFloat();
    else if (v >= 8)
        p->phase = float(BinFileReadInt()) / 60.0f;
    PtlLibrary_readName(p->typeName);
    p->switchIndex = -1;
    if (v >= 9) {
        p->switchMode = BinFileReadInt();
        p->switchIndex = BinFileReadInt();
        p->switchValue = BinFileReadFloat();
    }
    if (v >= 12) {
        p->planeMode = BinFileReadShort();
        p->planeAngle = BinFileReadShort();
        p->planeHeight = BinFileReadFloat();
    }
    p->bounce = v >= 13 ? BinFileReadFloat() : 0.9f;
    if (v >= 15)
        p->areaId = BinFileReadShort();
    if (v >= 27) {
        p->priority = BinFileReadUShort();
        p->priorityFlags = BinFileReadByte();
    } else {
        // Older records take their priority from the kind of their type, so the types must be in
        // the table before the placed emitters are read. A name without a type gets 20000.
        const ParticleType* type = Particles_GetType(Particles_FindType(p->typeName));
        const int32_t kind = type ? type->kind : -1;
        p->priority = kind == 2 ? 40000 : kind == 3 ? 30000 : kind == 7 ? 10000 : 20000;
    }
    p->visibilityMask = v >= 36 ? BinFileReadByte() : 7;
    if (v >= 38) {
        p->orientOn = BinFileReadByte();
        p->orientAngleX = BinFileReadShort();
        p->orientAngleY = BinFileReadShort();
    }
    p->scale = v >= 45 ? BinFileReadFloat() : 1.0f;
    // The handle stays -1, so the record still counts as free until the loader sets its slot and
    // type and claims it.
    p->type = -1;
    p->handle = -1;
    return BinFileBytesPastEnd() == pastBefore;
}

// ---------------------------------------------------------------------------
// Libraries

int32_t Particles_IsFileWritable(const char* file) {
    // A null name, or a file whose information cannot be had, counts as writable.
    QoFileInfo info;
    if (!file || !QoFileGetInfo(file, &info))
        return 1;
    return (info.mode & kQoFileInfoWritable) ? 1 : 0;
}

// Returns the slot, or -1 when nothing was loaded. A file that ends inside a record still returns
// its slot and keeps the records read before the cut. Only mode 1 reads placed emitters.
int32_t Particles_LoadLibrary(const char* file, int32_t mode, QoScene* value) {
    PtlLibrary_ready();
    PtlLibraryState& l = g_ptlLibrary;
    ParticleTypeTable& table = g_particleTypeTable;
    ParticleSystemState& s = g_particleSystem;
    if (!file || !table.entries || !table.store)
        return -1;
    // 1. The slot.
    int32_t slot = -1;
    // Mode 0 uses slot 0 without asking whether it is in use, and its types are added to those in
    // the table. Other modes take the lowest free slot from 1 up.
    if (mode == 0) {
        slot = 0;
    } else {
        for (int32_t i = 1; i < kPtlSlots && slot == -1; ++i)
            if (!l.slots[i].inUse)
                slot = i;
        if (slot == -1)
            return -1;
    }
    // 2. The file.
    BinFileSetPakDir(nullptr);
    BinFileSetNextSource(kBinFileSourceFile);
    if (!BinFileOpen(file, kBinFileRead))
        return -1;
    // 3. The version.
    const int32_t version = BinFileReadInt();
    // A file too short for the version is refused as well, whatever value the read gave. The slot
    // is not taken yet, so a refusal leaves the slots and tables as they were.
    if (BinFileBytesPastEnd() != 0 || version < kPtlVersionMin || version > kPtlVersionMax) {
        QoWarning("Particle library \"%s\": version %d refused (%d to %d)", file, version,
                  kPtlVersionMin, kPtlVersionMax);
        BinFileClose();
        return -1;
    }
    // 4. The slot is taken.
    PtlSlot& ps = l.slots[slot];
    // From here on the slot stays in use even if the file turns out to be cut short;
    // Particles_UnloadLibrary gives it back.
    ps.inUse = 1;
    ps.scene = value;
    g_ptlSlotTypes[slot] = 0;
    // 5. The group names.
    int32_t groups = 0;
    if (version >= 43) {
        groups = BinFileReadInt();
        if (groups < 0)
            groups = 0;
        // Limits the count to the whole names that are left: 100 bytes hold 6.
        if (int64_t(groups) * 16 > BinFileBytesLeft())
            groups = int32_t(BinFileBytesLeft() / 16);
        for (int32_t i = 0; i < groups; ++i) {
            char name[16];
            PtlLibrary_readName(name);
            // Names are read for any slot to get past them, but only slot 0 stores them, up to
            // kParticleGroups.
            if (slot == 0 && i < kParticleGroups)
                std::memcpy(s.groupNames[i], name, 16);
        }
    } else if (slot == 0) {
        std::memset(s.groupNames, 0, sizeof s.groupNames);
        std::memcpy(s.groupNames[0], "General", 8);
    }
    // 6. The type count and the room for it.
    int32_t count = 0;
    // Versions 43 to 47 hold no type count when there are no groups. Reading one would take the
    // integer that comes next.
    if (!(version >= 43 && version <= 47 && groups == 0))
        count = BinFileReadInt();
    if (count < 0)
        count = 0;
    int32_t excess = 0;
    // With 90 of 100 entries used, a file of 15 types gets room for 10 and leaves 5 in excess.
    if (int64_t(count) + table.count > table.size) {
        const int32_t room = table.size - table.count > 0 ? table.size - table.count : 0;
        excess = count - room;
        count = room;
        l.overflowTypes = excess;
        l.overflowFrames = kPtlOverflowFrames;
        QoWarning("Particle library \"%s\": the type table is full, %d types left out", file,
                  excess);
    }
    // 7. The records.
    bool cut = false;
    int32_t at = 1;
    for (int32_t i = 0; i < count && !cut; ++i) {
        // The search only moves forward, since entries behind it are taken. It starts at 1 because
        // index 0 is not used for a type.
        while (at < table.size && table.entries[at])
            ++at;
        // The table can run out of indexes although the count left room, as index 0 is skipped.
        // The types not yet read join the excess.
        if (at >= table.size) {
            excess += count - i;
            break;
        }
        ParticleType* record = &table.store[at];
        // The record is read straight into the store but is unknown to the table until its entry
        // is set, so clearing it is enough to undo a failed read.
        if (!Particles_ReadType(record, version)) {
            std::memset(record, 0, sizeof *record);
            cut = true;
            break;
        }
        // A type without a name is dropped. Its entry is still null, so the next record uses the
        // same index.
        if (!record->name[0]) {
            std::memset(record, 0, sizeof *record);
            continue;
        }
        // Types of a level library go into the level group whatever group the file gives; the
        // unload uses that group to count them down again.
        if (mode == 1) {
            record->group = kParticleLevelGroup;
            ++s.levelTypeCount;
        }
        record->bakedTable = nullptr;
        record->lastUsed = 0.0f;
        table.entries[at] = record;
        ++table.count;
        Particles_FixUpType(record);
        ++g_ptlSlotTypes[slot];
    }
    // 8. The records that did not fit.
    for (int32_t i = 0; i < excess && !cut; ++i) {
        ParticleType scratch;
        cut = !Particles_ReadType(&scratch, version);
    }
    // 9. The placed emitters of a level library.
    if (mode == 1 && !cut) {
        int32_t placed = BinFileReadInt();
        if (placed < 0 || BinFileBytesPastEnd() != 0)
            placed = 0;
        // Never more than the free records: with all of them taken, none are read.
        if (placed > kPlacedEmitterCount - l.placedCount)
            placed = kPlacedEmitterCount - l.placedCount;
        l.missingTypes = 0;
        int32_t free = 0;
        for (int32_t i = 0; i < placed; ++i) {
            while (free < kPlacedEmitterCount && l.placed[free].handle != -1)
                ++free;
            if (free >= kPlacedEmitterCount)
                break;
            PlacedEmitter& p = l.placed[free];
            if (!Particles_ReadPlaced(&p, version)) {
                p = PlacedEmitter{};
                p.handle = -1;
                cut = true;
                break;
            }
            p.slot = uint8_t(slot);
            // A record whose type is not found is kept with type -1 and counted as missing.
            p.type = Particles_FindType(p.typeName);
            if (p.type == -1)
                ++l.missingTypes;
            p.handle = kPlacedNotStarted;
            // One record with a scale other than 1 marks the whole slot. The exact comparison
            // works because the default for older files is exactly 1.0.
            if (p.scale != 1.0f)
                ps.rangeManaged = 1;
            ++l.placedCount;
        }
    }
    if (cut)
        QoWarning("Particle library \"%s\" ends inside a record; the rest is left out", file);
    // 10 and 11.
    BinFileClose();
    ps.writable = uint8_t(Particles_IsFileWritable(file));
    return slot;
}

// Clears the placed records and the slots only. It stops no emitter and leaves the type table
// alone, unlike Particles_UnloadAll.
void Particles_ResetLibraries() {
    PtlLibrary_ready();
    PtlLibraryState& l = g_ptlLibrary;
    for (PlacedEmitter& p : l.placed) {
        p = PlacedEmitter{};
        p.handle = -1;
        p.type = -1;
    }
    for (PtlSlot& s : l.slots) {
        s.inUse = 0;
        s.active = 0;
        s.rangeManaged = 0;
        s.writable = 1;
    }
    for (int32_t& n : g_ptlSlotTypes)
        n = 0;
    l.placedCount = 0;
    l.anyRangeManaged = 0;
}

int32_t Particles_ReserveSlot(QoScene* value) {
    PtlLibrary_ready();
    PtlLibraryState& l = g_ptlLibrary;
    // Starts at 2, so slot 1 is never reserved this way. When all are in use, currentSlot keeps
    // its value and the result is -1.
    for (int32_t i = 2; i < kPtlSlots; ++i) {
        if (!l.slots[i].inUse) {
            l.slots[i].inUse = 1;
            l.slots[i].scene = value;
            l.currentSlot = i;
            return i;
        }
    }
    return -1;
}

void Particles_UnloadLibrary(int32_t slot) {
    PtlLibrary_ready();
    PtlLibraryState& l = g_ptlLibrary;
    if (slot < 0 || slot >= kPtlSlots)
        return;
    PtlSlot& ps = l.slots[slot];
    ps.active = 0;
    ps.inUse = 0;
    ps.rangeManaged = 0;
    g_ptlSlotTypes[slot] = 0;
    if (slot != 0) {
        for (PlacedEmitter& p : l.placed) {
            // The free test is needed besides the slot test, because a freed record keeps its old
            // slot number.
            if (p.handle == -1 || p.slot != slot)
                continue;
            PtlLibrary_stopPlacedRecord(p);
            p.handle = -1;
            if (l.placedCount > 0)
                --l.placedCount;
        }
        return;
    }
    ParticleTypeTable& table = g_particleTypeTable;
    ParticleSystemState& s = g_particleSystem;
    // All types go, including those that came with level libraries, since an entry does not record
    // the slot that loaded it.
    for (int32_t i = 1; table.entries && i < table.size; ++i) {
        ParticleType* type = table.entries[i];
        if (!type)
            continue;
        Particles_LockType(i);
        for (int32_t e = 0; s.emitters && e < s.emitterTotal; ++e) {
            if (s.emitters[e].type == i && s.emitters[e].ownIndex == e) {
                // A copy is passed because the call takes the handle's address; the loop counter
                // must not change with it.
                int32_t handle = e;
                Particles_StopEmitter(&handle);
            }
        }
        Particles_DetachType(type);
        if (type->bakedTable) {
            // Gives the baked table back to the buffer stack: with a count of 3 it goes to index 2
            // and the count becomes 2. Clearing the pointer keeps it from being given back twice.
            ParticlesBufferStack& stack = g_particlesBuffers;
            if (stack.count > 0)
                stack.buffers[--stack.count] = type->bakedTable;
            type->bakedTable = nullptr;
        }
        if (type->group == kParticleLevelGroup && s.levelTypeCount > 0)
            --s.levelTypeCount;
        table.entries[i] = nullptr;
        if (table.count > 0)
            --table.count;
        type->busy = 0;
    }
}

void Particles_UnloadAll() {
    // Slot 0 goes last, because its unload removes the types that the other slots' placed emitters
    // refer to.
    for (int32_t slot = kPtlSlots - 1; slot >= 1; --slot)
        if (g_ptlLibrary.slots[slot].inUse)
            Particles_UnloadLibrary(slot);
    if (g_ptlLibrary.slots[0].inUse)
        Particles_UnloadLibrary(0);
}

int32_t Particles_SlotTypeCount(int32_t slot) {
    return slot >= 0 && slot < kPtlSlots ? g_ptlSlotTypes[slot] : 0;
}

int32_t Particles_SlotPlacedCount(int32_t slot) {
    int32_t n = 0;
    // Until the setup has run the handles mean nothing, so the ready flag makes the count 0.
    for (const PlacedEmitter& p : g_ptlLibrary.placed)
        n += p.handle != -1 && p.slot == slot && g_ptlLibrary.ready;
    return n;
}

// ---------------------------------------------------------------------------
// Placed-emitter records

void Particles_StopPlaced(int32_t index) {
    if (index < 0 || index >= kPlacedEmitterCount)
        return;
    PlacedEmitter& p = g_ptlLibrary.placed[index];
    if (p.handle == -1 || p.handle == kPlacedNotStarted)
        return;
    Particles_StopEmitter(&p.handle);
    // The record stays loaded and counts as not started, whereas Particles_FreePlaced gives it up.
    p.handle = kPlacedNotStarted;
}

// Returns the index it freed, or -1 if the index is out of range or the record was free already,
// so a second call does not lower the count again.
int32_t Particles_FreePlaced(int32_t index) {
    PtlLibrary_ready();
    if (index < 0 || index >= kPlacedEmitterCount)
        return -1;
    PlacedEmitter& p = g_ptlLibrary.placed[index];
    if (p.handle == -1)
        return -1;
    PtlLibrary_stopPlacedRecord(p);
    p.handle = -1;
    if (g_ptlLibrary.placedCount > 0)
        --g_ptlLibrary.placedCount;
    return index;
}

void Particles_StopPlacedOfBase(int32_t base) {
    if (!g_ptlLibrary.ready)
        return;
    for (int32_t i = 0; i < kPlacedEmitterCount; ++i) {
        PlacedEmitter& p = g_ptlLibrary.placed[i];
        if (p.handle == -1 || p.handle == kPlacedNotStarted)
            continue;
        const ParticleEmitter* e = Particles_GetEmitter(p.handle);
        // Goes by the type of the running emitter, not that of the record, and passes over
        // emitters with a switch index.
        if (e && e->type == base && e->switchIndex == -1)
            Particles_StopPlaced(i);
    }
}

void Particles_FreePlacedOfType(int32_t index) {
    // Refusing indexes below 1 matters: -1 would match all the records whose type was not found.
    // The match is on the record's own type, so records not yet started are freed too.
    if (!g_ptlLibrary.ready || index < 1)
        return;
    for (int32_t i = 0; i < kPlacedEmitterCount; ++i)
        if (g_ptlLibrary.placed[i].handle != -1 && g_ptlLibrary.placed[i].type == index)
            Particles_FreePlaced(i);
}

void Particles_ResizePlacedOfType(int32_t index, int32_t slots) {
    if (!g_ptlLibrary.ready || index < 1)
        return;
    for (const PlacedEmitter& p : g_ptlLibrary.placed) {
        if (p.handle == -1 || p.handle == kPlacedNotStarted)
            continue;
        ParticleEmitter* e = Particles_GetEmitter(p.handle);
        // Only running emitters are resized; a record that has not started has no emitter to
        // change.
        if (e && e->type == index)
            Particles_SetCapacity(e, slots);
    }
}

// ---------------------------------------------------------------------------
// Camera points

void Particles_ClearCameraPoints() {
    PtlLibraryState& l = g_ptlLibrary;
    for (const QoVec*& p : l.cameraPoints)
        p = nullptr;
    l.cameraPointCount = 0;
}

void Particles_AddCameraPoint(const QoVec* position) {
    PtlLibraryState& l = g_ptlLibrary;
    if (!position || l.cameraPointCount >= kParticleCameraPoints)
        return;
    // Keeps the pointer, not a copy. The position must stay valid until the points are cleared,
    // and later distances follow its current value.
    l.cameraPoints[l.cameraPointCount++] = position;
}

// A null position leaves no points at all, since the add ignores it.
void Particles_SetCameraPoint(const QoVec* position) {
    Particles_ClearCameraPoints();
    Particles_AddCameraPoint(position);
}

float Particles_NearestCameraDistance(const QoVec* point) {
    const PtlLibraryState& l = g_ptlLibrary;
    // Without a point or a camera the answer is 0, as near as possible, not far away.
    if (!point || l.cameraPointCount == 0)
        return 0.0f;
    // -1 marks that no distance has been found yet; a real one is not negative.
    float best = -1.0f;
    for (int32_t i = 0; i < l.cameraPointCount; ++i) {
        const QoVec* c = l.cameraPoints[i];
        const float dx = point->x - c->x, dy = point->y - c->y, dz = point->z - c->z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (best < 0.0f || d < best)
            best = d;
    }
    return best;
}

void PtlLibraryResetForTests() {
    // This also clears the ready flag, so the call below sets up the handles and slots again.
    g_ptlLibrary = PtlLibraryState{};
    for (int32_t& n : g_ptlSlotTypes)
        n = 0;
    PtlLibrary_ready();
}
