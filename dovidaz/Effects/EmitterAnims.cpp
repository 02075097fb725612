/*
 * Binds emitter and event entries to scene instances, so that particles follow animated objects
 * and a trigger can drive the object's animation. Everything lives in one global table: records,
 * the slots (one per loaded file or edited scene) that own them, and the editor's selection.
 * Anm_Load fills a slot, which stays idle until Anm_ActivateSlots; Anm_UpdateAll then runs each
 * active slot's records, trigger first and entries second. Anm_StopSlot idles a slot again and
 * Anm_UnloadSlot frees it with its records. The editing functions change the same records through
 * the current selection, with no separate copy.
 */
#include "dovidaz/Effects/EmitterAnims.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <strings.h>
#include <cmath>
#include <cstring>

namespace {

// Every record free and every slot unused, before the first reset.
constexpr AnmTableState EmitterAnims_initial() {
    // Zero is a valid index, switch and handle here, so zeroing alone is not enough: each field
    // whose "none" is -1 has to be set by hand.
    AnmTableState t{};
    for (AnimEmitterRecord& r : t.records) {
        r.instanceIndex = -1;
        r.triggerSwitch = -1;
        r.physicsBody = nullptr;
        for (int32_t j = 0; j < kAnmEntries; ++j)
            r.entryTypes[j] = r.entryHandles[j] = r.eventIds[j] = -1;
    }
    for (AnmSlot& s : t.slots)
        s.value = -1;
    t.editor.selectedInstance = t.editor.selectedRecord = -1;
    t.editor.selectedEmitter = t.editor.selectedEvent = t.editor.editSlot = -1;
    return t;
}

}  // namespace

// constinit makes the compiler build the table, so other static initialisers can already use it.
// EmitterAnims_initial must therefore stay constexpr; Anm_ResetAll calls it again at run time.
constinit AnmTableState g_anmTable = EmitterAnims_initial();

namespace {

// The instance names are compared over this many characters.
constexpr int32_t kEmitterAnimsNameCompare = 19;

// Makes a record free: instanceIndex -1 is the only mark of a free record. It neither releases the
// record's emitters nor lowers the table's count, so a caller dropping a bound record does both
// itself, releasing before this call wipes the handles.
void EmitterAnims_clearRecord(AnimEmitterRecord& r) {
    std::memset(&r, 0, sizeof r);
    r.instanceIndex = -1;
    r.triggerSwitch = -1;
    for (int32_t j = 0; j < kAnmEntries; ++j) {
        r.entryTypes[j] = -1;
        r.entryHandles[j] = -1;
        r.eventIds[j] = -1;
    }
    r.physicsBody = nullptr;
}

// Drops the selections and the current slot only; the editing scene, the cursor and the current
// type, angles and event id stay as they were.
void EmitterAnims_clearEditor() {
    AnmEditorState& e = g_anmTable.editor;
    e.selectedInstance = e.selectedRecord = e.selectedEmitter = e.selectedEvent = -1;
    e.editSlot = -1;
}

// True for a record that is in range and bound. The range is tested first, so any integer may be
// passed, including the -1 that stands for no selection.
bool EmitterAnims_recordOk(int32_t record) {
    return record >= 0 && record < kAnmRecords && g_anmTable.records[record].instanceIndex != -1;
}

bool EmitterAnims_slotOk(int32_t slot) { return slot >= 0 && slot < kAnmSlots; }

// The scene's instance i, null outside its instances.
QoSceneInstance* EmitterAnims_instance(QoScene* scene, int32_t i) {
    if (!scene || !scene->draw || !scene->draw->instances || i < 0 ||
        i >= scene->draw->instanceCount)
        return nullptr;
    return &scene->draw->instances[i];
}

// The handle of the record's instance in its slot's scene; false when the
// scene no longer holds that instance at that index.
bool EmitterAnims_handle(const AnimEmitterRecord& r, QoHSpecial* handle) {
    // The record keeps both an index and the instance's address. Comparing the two catches a scene
    // whose instances have changed since the record was bound; the caller then skips the record
    // instead of moving some other object.
    QoScene* scene = EmitterAnims_slotOk(r.slot) ? g_anmTable.slots[r.slot].scene : nullptr;
    QoSceneInstance* inst = EmitterAnims_instance(scene, r.instanceIndex);
    if (!inst || inst != r.instanceId)
        return false;
    *handle = {scene, nullptr, inst};
    return true;
}

// A 16-byte name as a terminated string.
void EmitterAnims_name(const char (&name)[kAnmNameSize], char (&out)[kAnmNameSize + 1]) {
    std::memcpy(out, name, kAnmNameSize);
    out[kAnmNameSize] = 0;
}

void EmitterAnims_releaseAll(AnimEmitterRecord& r) {
    for (int32_t j = 0; j < kAnmEntries; ++j)
        if (r.entryHandles[j] != -1)
            Particles_ReleaseEmitter(&r.entryHandles[j]);
}

// Stops where EmitterAnims_releaseAll releases. It serves Anm_StopSlot, whose records stay bound
// and can run again later.
void EmitterAnims_stopAll(AnimEmitterRecord& r) {
    for (int32_t j = 0; j < kAnmEntries; ++j)
        if (r.entryHandles[j] != -1)
            Particles_StopEmitter(&r.entryHandles[j]);
}

// The frame entries are placed in: the inverse rotation of the instance's
// base matrix times its world matrix.
void EmitterAnims_entryFrame(const QoHSpecial* handle, const QoMtx* world, VuMtx* out) {
    VuMtx base, inverse, w;
    const QoMtx* b = QoSpecialGetBaseMtx(handle);
    // Without a base matrix the world matrix stands in for it, so the rotation cancels out and
    // entries keep only the instance's position.
    static_cast<QoMtx&>(base) = b ? *b : *world;
    static_cast<QoMtx&>(w) = *world;
    // The transpose serves as the inverse, which holds only while the 3x3 part of the base matrix
    // is a pure rotation without scale.
    VuMtxTranspose3x3(&base, &inverse);
    VuMtxMul(&inverse, &w, out);
}

// Steps 3 and 5 of a record's update: the entries with the world matrix and
// the animation state. Visible false releases the continuous emitters.
void EmitterAnims_runEntries(AnimEmitterRecord& r, const QoHSpecial* handle, const QoMtx* world,
                             const QoSceneTrack* anim, bool visible, float duration) {
    const bool playing = anim && (anim->flags & kQoTrackPlaying);
    // Counts the entries that emitted or hold a placed emitter this time. If it is still 0 at the
    // end, all the record's emitters are released.
    int32_t ran = 0;
    if (visible && world) {
        VuMtx frame;
        EmitterAnims_entryFrame(handle, world, &frame);
        for (int32_t j = 0; j < r.emitterCount;) {
            // Types are found lazily: a record read from a file has -1 here until its first
            // visible update. A type id that no longer resolves is looked up again by name, so
            // entries survive a change of the particle types as long as the name still exists.
            if (r.entryTypes[j] == -1 || !Particles_GetType(r.entryTypes[j])) {
                char name[kAnmNameSize + 1];
                EmitterAnims_name(r.entryNames[j], name);
                r.entryTypes[j] = Particles_FindType(name);
                if (r.entryTypes[j] == -1) {
                    // Its emitter goes with it (the entries shift down).
                    if (r.entryHandles[j] != -1)
                        Particles_ReleaseEmitter(&r.entryHandles[j]);
                    // The record's index comes from pointer subtraction, so r must be an element
                    // of g_anmTable.records and never a local copy.
                    Anm_RemoveEmitter(int32_t(&r - g_anmTable.records), j);
                    // j stays where it is, because the next entry has just moved into this place.
                    // emitterCount fell by one, so the loop still ends.
                    continue;
                }
            }
            // A play-only entry is passed over while the track is missing or not playing, and it
            // does not count in ran. A record with nothing but such entries thus releases its
            // emitters when the animation stops.
            if (r.entryPlayOnly[j] && !playing) {
                ++j;
                continue;
            }
            VuVec p;
            p = QoVecMtxTransform(r.entryOffsets[j], frame);
            // The entry's two angles are applied before the instance's frame, Z first and then Y.
            // The position above uses the frame alone, so the angles turn the emission without
            // moving it.
            VuMtx turn, f;
            turn.MakeTranslation(QoVec{0.0f, 0.0f, 0.0f});
            VuMtxRotateZ(&turn, r.entryAngles[j][0]);
            VuMtxRotateY(&turn, r.entryAngles[j][1]);
            VuMtxMul(&turn, &frame, &f);
            // A burst of 0 means a continuous emitter: it is started once, kept by its handle and
            // moved on each update. Any other value emits anew on each update and keeps no handle.
            if (r.entryBursts[j] == 0) {
                if (r.entryHandles[j] == -1)
                    Particles_StartEmitter(&r.entryHandles[j], r.entryTypes[j], 0.0f, 0.0f, 0.0f);
                // The start can leave the handle at -1. The entry then does not count as run, and
                // the start is tried again on the next update.
                if (r.entryHandles[j] != -1) {
                    Particles_SetEmitterPos(&r.entryHandles[j], &p);
                    Particles_SetEmitterMtx2(&r.entryHandles[j], &f);
                    ++ran;
                }
            } else {
                // An entry that was continuous before its burst value changed may still own an
                // emitter; it is released so that the two ways of emitting do not overlap.
                if (r.entryHandles[j] != -1)
                    Particles_ReleaseEmitter(&r.entryHandles[j]);
                VuVec zero;
                zero = QoVec{0.0f, 0.0f, 0.0f};
                Particles_EmitAt(r.entryTypes[j], &p, &zero, r.entryBursts[j], duration, &f,
                                 nullptr);
                ++ran;
            }
            ++j;
        }
    }
    // The sign carries the direction: time 12.5 is stored as 12.5 when playing forwards and as
    // -12.5 when playing backwards. This is kept up even while the instance is hidden.
    if (anim)
        r.lastAnimTime = (anim->flags & kQoTrackBackwards) ? -anim->time : anim->time;
    // A null world matrix also ends here, since the entries were not run and ran is still 0.
    if (!ran || !visible)
        EmitterAnims_releaseAll(r);
}

// Elements from+1 .. n-1 of an entry array move down by one.
template <typename T>
void EmitterAnims_shift(T (&a)[kAnmEntries], int32_t from, int32_t n) {
    // The ranges overlap, hence memmove. With from 1 and n 4, two elements move: 2 to 1 and 3 to
    // 2. The old last element stays behind as a duplicate for the caller to clear or ignore. For
    // names and angles an element is a whole inner array.
    if (from + 1 < n)
        std::memmove(&a[from], &a[from + 1], size_t(n - from - 1) * sizeof a[0]);
}

bool EmitterAnims_switchOn(int32_t index) {
    // An index outside the switch table reads as no switch: off.
    return index >= 0 && index < kParticleSwitches && g_particleSwitches[index] != 0;
}

// Plays the track forwards once from time 1: a leftover loop, backwards or held flag would
// otherwise change how the new run goes.
void EmitterAnims_restart(QoSceneTrack* t) {
    t->time = 1.0f;
    t->flags &= ~(kQoTrackLoop | kQoTrackBackwards | kQoTrackHeld);
    t->flags |= kQoTrackPlaying;
}

// Step 2: the trigger drives the instance's animation.
void EmitterAnims_trigger(int32_t index, AnimEmitterRecord& r, QoSceneTrack* t) {
    if (!t)
        return;
    const auto set = [t](uint32_t bit, bool on) {
        t->flags = on ? t->flags | bit : t->flags & ~bit;
    };
    // Read before any mode changes the flags, so the two start modes see whether the track was
    // still running when the update began.
    const bool playing = t->flags & kQoTrackPlaying;
    switch (r.triggerMode) {
        case kAnmPlayWhileSwitch:
            set(kQoTrackPlaying, EmitterAnims_switchOn(r.triggerSwitch));
            break;
        // The switch is tested as a level, not as an edge: while it stays on, a track that has
        // finished is started again, but a running one is never rewound.
        case kAnmStartOnSwitch:
            set(kQoTrackLoop, false);
            if (EmitterAnims_switchOn(r.triggerSwitch) && !playing)
                EmitterAnims_restart(t);
            break;
        // The loop modes only ever switch playing on. Turning the switch off, or moving away in
        // the near variant, does not stop the track, unlike the play-while modes, which write the
        // flag both ways.
        case kAnmLoopWhileSwitch:
            set(kQoTrackLoop, true);
            if (EmitterAnims_switchOn(r.triggerSwitch))
                set(kQoTrackPlaying, true);
            break;
        case kAnmPlayWhileNear:
            set(kQoTrackPlaying, Anm_Distance(index) < r.triggerDistance);
            break;
        case kAnmStartWhenNear:
            set(kQoTrackLoop, false);
            if (Anm_Distance(index) < r.triggerDistance && !playing)
                EmitterAnims_restart(t);
            break;
        case kAnmLoopWhileNear:
            set(kQoTrackLoop, true);
            if (Anm_Distance(index) < r.triggerDistance)
                set(kQoTrackPlaying, true);
            break;
        case kAnmReset:
            t->time = 1.0f;
            set(kQoTrackPlaying, false);
            break;
        case kAnmPlay:
            set(kQoTrackPlaying, true);
            break;
        case kAnmPlayLooped:
            set(kQoTrackPlaying | kQoTrackLoop, true);
            break;
        default:
            break;
    }
    // Comes after the modes so that it wins: while previewing, the selected record's track is put
    // back to time 1 on each update, whatever its trigger did.
    const AnmEditorState& e = g_anmTable.editor;
    if (e.preview && e.selectedRecord == index)
        t->time = 1.0f;
}

// The size in the file of an emitter entry of the version.
int32_t EmitterAnims_entrySize(int32_t version) { return 16 + 4 + 4 + 12 + (version >= 3 ? 4 : 0); }
constexpr int32_t kEmitterAnimsEventSize = 36;

// Single reads are not checked. The reader takes a group of values and then asks once whether any
// of them ran past the end, so nothing read may be relied on before this returns false.
bool EmitterAnims_cut() { return BinFileBytesPastEnd() != 0; }

// Skips n entries of the size; false when the file ends first.
bool EmitterAnims_skip(int64_t n, int32_t size) {
    if (n <= 0)
        return true;
    // n is 64 bits wide so that a huge count from a damaged file cannot overflow the product. Only
    // after it is known to fit in the remaining bytes is it narrowed for the skip.
    if (n * size > BinFileBytesLeft())
        return false;
    BinFileSkip(int32_t(n * size));
    return !EmitterAnims_cut();
}

// Brings the burst of each version to the same unit. Before version 5 a positive n is multiplied
// by 60, so 3 becomes 180, with a cap at INT32_MAX; a negative n divides 60, so -2 becomes 30.
// Zero stays zero, which means continuous.
int32_t EmitterAnims_readBurst(int32_t version) {
    if (version >= 6)
        return BinFileReadInt();
    if (version == 5) {
        const float f = BinFileReadFloat();
        // Beyond an int32's range (or NaN) reads as 0.
        return f > -2147483648.0f && f < 2147483648.0f ? int32_t(f) : 0;
    }
    const int32_t n = BinFileReadInt();
    if (n > 0)
        return n > INT32_MAX / 60 ? INT32_MAX : n * 60;
    return n < 0 ? -60 / n : 0;
}

// Reads one record of the version into r (cleared first); false when the
// file ended inside it.
bool EmitterAnims_readRecord(AnimEmitterRecord& r, int32_t version, char (&instanceName)[20]) {
    EmitterAnims_clearRecord(r);
    BinFileRead(instanceName, kAnmInstanceNameSize);
    // The last byte is overwritten, so an unterminated name in the file is still a valid string.
    // The 19 characters left are exactly what Anm_FindInstance compares.
    instanceName[kEmitterAnimsNameCompare] = 0;
    int32_t emitters = BinFileReadInt();
    int32_t events = version >= 2 ? BinFileReadInt() : 0;
    r.triggerMode = BinFileReadInt();
    r.triggerSwitch = BinFileReadInt();
    r.triggerDistance = BinFileReadFloat();
    r.triggerValue = BinFileReadFloat();
    if (EmitterAnims_cut())
        return false;
    emitters = emitters < 0 ? 0 : emitters;
    events = events < 0 ? 0 : events;
    // Only kAnmEntries entries fit, but the uncapped count is kept in emitters: the surplus has to
    // be skipped below, or the events would be read from the middle of the emitter entries.
    r.emitterCount = emitters < kAnmEntries ? emitters : kAnmEntries;
    for (int32_t j = 0; j < r.emitterCount; ++j) {
        BinFileRead(r.entryNames[j], kAnmNameSize);
        r.entryBursts[j] = EmitterAnims_readBurst(version);
        r.entryPlayOnly[j] = BinFileReadInt();
        BinFileReadVec(&r.entryOffsets[j]);
        if (version >= 3) {
            r.entryAngles[j][0] = BinFileReadShort();
            r.entryAngles[j][1] = BinFileReadShort();
        }
    }
    if (EmitterAnims_cut() ||
        !EmitterAnims_skip(emitters - r.emitterCount, EmitterAnims_entrySize(version)))
        return false;
    // The file holds no event ids, so eventIds keeps the -1 it got from the clearing above.
    // Surplus events are skipped just as surplus emitters are.
    r.eventCount = events < kAnmEntries ? events : kAnmEntries;
    for (int32_t j = 0; j < r.eventCount; ++j) {
        BinFileRead(r.eventNames[j], kAnmNameSize);
        r.eventModes[j] = BinFileReadInt();
        r.eventTimes[j] = BinFileReadFloat();
        BinFileReadVec(&r.eventOffsets[j]);
    }
    if (EmitterAnims_cut() || !EmitterAnims_skip(events - r.eventCount, kEmitterAnimsEventSize))
        return false;
    if (version >= 4) {
        r.valueA = BinFileReadFloat();
        r.valueB = BinFileReadFloat();
        r.valueC = BinFileReadFloat();
    }
    // Just below 1, the time at which a restarted or reset track begins.
    r.lastAnimTime = 0.99f;
    return !EmitterAnims_cut();
}

AnimEmitterRecord* EmitterAnims_firstFree() {
    for (AnimEmitterRecord& r : g_anmTable.records)
        if (r.instanceIndex == -1)
            return &r;
    return nullptr;
}

// Binds r to instance i of the scene.
void EmitterAnims_bind(AnimEmitterRecord& r, QoScene* scene, int32_t i) {
    QoSceneInstance* inst = EmitterAnims_instance(scene, i);
    // An instance that was not found leaves the index at -1, so the record still counts as free
    // and the caller must not add it to the count.
    r.instanceIndex = inst ? i : -1;
    r.instanceId = inst;
    // The body the level's physics world keeps for the instance.
    Entity* body =
        inst ? Scene_FindBody(scene, World_GetPhysicsWorld(), inst->visibilityIndex) : nullptr;
    r.physicsBody = body == EntityNone() ? nullptr : body;
}

// The world position of a point in the record's instance space.
bool EmitterAnims_frameOf(int32_t record, VuMtx* frame) {
    if (!EmitterAnims_recordOk(record))
        return false;
    QoHSpecial h;
    if (!EmitterAnims_handle(g_anmTable.records[record], &h))
        return false;
    const QoMtx* world = QoSpecialGetMtx(&h);
    if (!world)
        return false;
    // The same frame EmitterAnims_runEntries places entries in, so the editor picks and adds
    // points exactly where the particles appear.
    EmitterAnims_entryFrame(&h, world, frame);
    return true;
}

float EmitterAnims_distanceSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The nearest of the selected record's n offsets to the cursor.
int32_t EmitterAnims_pick(const QoVec* offsets, int32_t n) {
    VuMtx frame;
    if (!EmitterAnims_frameOf(g_anmTable.editor.selectedRecord, &frame))
        return -1;
    int32_t best = -1;
    float bestSq = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
        const float d =
            EmitterAnims_distanceSq(QoVecMtxTransform(offsets[j], frame), g_anmTable.editor.cursor);
        // Ties keep the earlier entry; with no entries the result stays -1.
        if (best == -1 || d < bestSq) {
            best = j;
            bestSq = d;
        }
    }
    return best;
}

// The point in the selected record's instance space.
bool EmitterAnims_toInstance(const QoVec* point, QoVec* out) {
    VuMtx frame, inverse;
    if (!point || !EmitterAnims_frameOf(g_anmTable.editor.selectedRecord, &frame))
        return false;
    // Undoes the frame, so the stored offset brings the entry back to this very point when the
    // update applies the frame again, and it follows the instance from then on.
    VuMtxInvRotTrans(&inverse, &frame);
    *out = QoVecMtxTransform(*point, inverse);
    return true;
}

}  // namespace

// Returns the slot taken, or -1 if there is no scene, file name or free slot, or if the file
// cannot be opened or has an unknown version. A file that ends early is not a failure: the
// complete records before the cut are kept and the slot is returned.
int32_t Anm_Load(const char* file, QoScene* scene, int32_t value) {
    AnmTableState& t = g_anmTable;
    if (!scene || !file)
        return -1;
    int32_t slot = -1;
    for (int32_t i = 0; i < kAnmSlots && slot == -1; ++i)
        if (!t.slots[i].inUse)
            slot = i;
    if (slot == -1)
        return -1;
    BinFileSetPakDir(nullptr);
    BinFileSetNextSource(kBinFileSourceFile);
    if (!BinFileOpen(file, kBinFileRead))
        return -1;
    const int32_t version = BinFileReadInt();
    int32_t count = BinFileReadInt();
    // Refused before any record or slot has been touched, so a failed load leaves the table as it
    // was.
    if (EmitterAnims_cut() || version >= kAnmVersionMax + 1 || version < 1) {
        BinFileClose();
        return -1;
    }
    if (count < 0)
        count = 0;
    // The cap relies on t.count being the number of bound records, which is why each path that
    // binds or frees one has to adjust it.
    if (count > kAnmRecords - t.count)
        count = kAnmRecords - t.count;
    for (int32_t i = 0; i < count; ++i) {
        AnimEmitterRecord* r = EmitterAnims_firstFree();
        if (!r)
            break;
        char name[kAnmInstanceNameSize];
        if (!EmitterAnims_readRecord(*r, version, name)) {
            EmitterAnims_clearRecord(*r);
            break;
        }
        // A name no instance has leaves the record free: the next one is
        // read into its place.
        EmitterAnims_bind(*r, scene, Anm_FindInstance(name, scene, nullptr));
        r->slot = uint8_t(slot);
        if (r->instanceIndex == -1)
            EmitterAnims_clearRecord(*r);
        else
            ++t.count;
    }
    BinFileClose();
    EmitterAnims_clearEditor();
    // Written last, in use but not active: Anm_UpdateAll passes over the new records until
    // Anm_ActivateSlots is called.
    t.slots[slot] = {1, 0, scene, value};
    return slot;
}

int32_t Anm_Load(const char* file, QoScene* scene) { return Anm_Load(file, scene, -1); }

// Case is ignored and only the first 19 characters count, so two longer names that differ later
// are the same here and the lower index wins. The handle is written only on a match.
int32_t Anm_FindInstance(const char* name, QoScene* scene, QoHSpecial* handle) {
    if (!name || !scene || !scene->draw)
        return -1;
    for (int32_t i = 0; i < scene->draw->instanceCount; ++i) {
        QoSceneInstance* inst = EmitterAnims_instance(scene, i);
        if (inst && inst->name && strncasecmp(inst->name, name, kEmitterAnimsNameCompare) == 0) {
            if (handle)
                *handle = {scene, nullptr, inst};
            return i;
        }
    }
    return -1;
}

int16_t Anm_FindRecord(const QoHSpecial* handle) {
    if (!handle || !handle->instance)
        return -1;
    for (int32_t i = 0; i < kAnmRecords; ++i) {
        const AnimEmitterRecord& r = g_anmTable.records[i];
        if (r.instanceIndex != -1 && r.instanceId == handle->instance)
            return int16_t(i);
    }
    return -1;
}

// Gives 0 for a free record or one whose instance has gone, which a near test would take as being
// right at the camera. EmitterAnims_trigger is reached only after the handle has been checked.
float Anm_Distance(int32_t record) {
    QoHSpecial h;
    if (!EmitterAnims_recordOk(record) || !EmitterAnims_handle(g_anmTable.records[record], &h))
        return 0.0f;
    const QoMtx* m = QoSpecialGetMtx(&h);
    const QoVec at{m->m[3][0], m->m[3][1], m->m[3][2]};
    return Particles_NearestCameraDistance(&at);
}

// The records stay bound and the slot stays in use, so Anm_ActivateSlots can set it going again.
void Anm_StopSlot(int32_t slot) {
    if (!EmitterAnims_slotOk(slot))
        return;
    g_anmTable.slots[slot].active = 0;
    for (AnimEmitterRecord& r : g_anmTable.records)
        if (r.instanceIndex != -1 && r.slot == slot)
            EmitterAnims_stopAll(r);
}

// Overwrites the table without releasing the emitters its handles refer to; Anm_UnloadSlot is the
// call that drops a slot together with its emitters.
void Anm_ResetAll() { g_anmTable = EmitterAnims_initial(); }

void Anm_ActivateSlots() {
    for (AnmSlot& s : g_anmTable.slots)
        if (s.inUse && s.scene && !s.active)
            s.active = 1;
}

// Does not release the removed entry's emitter: a caller whose entry holds a handle releases it
// first, as EmitterAnims_runEntries does. The parallel arrays must all shift together, so a new
// per-entry array needs its own line here.
void Anm_RemoveEmitter(int32_t record, int32_t entry) {
    if (!EmitterAnims_recordOk(record))
        return;
    AnimEmitterRecord& r = g_anmTable.records[record];
    if (entry < 0 || entry >= r.emitterCount)
        return;
    const int32_t n = r.emitterCount;
    EmitterAnims_shift(r.entryNames, entry, n);
    EmitterAnims_shift(r.entryTypes, entry, n);
    EmitterAnims_shift(r.entryBursts, entry, n);
    EmitterAnims_shift(r.entryPlayOnly, entry, n);
    EmitterAnims_shift(r.entryHandles, entry, n);
    EmitterAnims_shift(r.entryOffsets, entry, n);
    EmitterAnims_shift(r.entryAngles, entry, n);
    --r.emitterCount;
    r.entryTypes[r.emitterCount] = -1;
    r.entryHandles[r.emitterCount] = -1;  // its emitter moved down (or was released)
}

void Anm_RemoveEvent(int32_t record, int32_t entry) {
    if (!EmitterAnims_recordOk(record))
        return;
    AnimEmitterRecord& r = g_anmTable.records[record];
    if (entry < 0 || entry >= r.eventCount)
        return;
    const int32_t n = r.eventCount;
    EmitterAnims_shift(r.eventNames, entry, n);
    EmitterAnims_shift(r.eventIds, entry, n);
    EmitterAnims_shift(r.eventModes, entry, n);
    EmitterAnims_shift(r.eventTimes, entry, n);
    EmitterAnims_shift(r.eventOffsets, entry, n);
    --r.eventCount;
}

void Anm_UpdateAll(float duration) {
    AnmTableState& t = g_anmTable;
    for (int32_t i = 0; i < kAnmRecords; ++i) {
        AnimEmitterRecord& r = t.records[i];
        if (r.instanceIndex == -1 || !EmitterAnims_slotOk(r.slot) || !t.slots[r.slot].active)
            continue;
        QoHSpecial h;
        if (!EmitterAnims_handle(r, &h))
            continue;
        QoSceneTrack* track = QoSpecialGetAnimTrack(&h);
        // The trigger goes first so that play-only entries see the playing flag as it stands for
        // this update, not the last one.
        EmitterAnims_trigger(i, r, track);
        const bool visible = QoSpecialIsVisible(&h) != 0;
        EmitterAnims_runEntries(r, &h, QoSpecialGetMtx(&h), track, visible, duration);
        for (int32_t j = 0; j < r.eventCount;) {
            // Drops events that have a name but no id. Those added in the editor have an empty
            // name and so stay. As with emitters, j does not advance after a removal.
            if (r.eventIds[j] == -1 && r.eventNames[j][0]) {
                Anm_RemoveEvent(i, j);
                continue;
            }
            ++j;
        }
    }
}

// Runs one record with a matrix and track supplied by the caller. No trigger is applied and the
// slot need not be active. Returns 1, or -1 if the handle is not the record's own instance.
int32_t Anm_UpdateRecord(int32_t record, const QoHSpecial* handle, const QoMtx* world,
                         QoSceneTrack* anim, float duration) {
    if (!EmitterAnims_recordOk(record) || !handle || !handle->instance)
        return -1;
    AnimEmitterRecord& r = g_anmTable.records[record];
    if (handle->instance != r.instanceId)
        return -1;
    EmitterAnims_runEntries(r, handle, world, anim, QoSpecialIsVisible(handle) != 0, duration);
    return 1;
}

void Anm_UnloadSlot(int32_t slot) {
    if (!EmitterAnims_slotOk(slot))
        return;
    AnmTableState& t = g_anmTable;
    if (t.slots[slot].active)
        Anm_StopSlot(slot);
    for (AnimEmitterRecord& r : t.records) {
        if (r.instanceIndex == -1 || r.slot != slot)
            continue;
        // An inactive slot's emitters are released too, so none is left
        // running without a record.
        EmitterAnims_releaseAll(r);
        EmitterAnims_clearRecord(r);
        --t.count;
    }
    // The slot becomes free for the next Anm_Load or Anm_AddRecord only after no record carries
    // its number any more.
    t.slots[slot] = {0, 0, nullptr, -1};
    if (t.editor.editSlot == slot)
        EmitterAnims_clearEditor();
}

// ---- Editing

void Anm_SetEditScene(QoScene* scene) { g_anmTable.editor.scene = scene; }

// The limit is a squared distance, so 25 accepts instances up to 5 units from the cursor, and 0 or
// less means no limit. The old selection is replaced even when nothing is found.
int32_t Anm_PickInstance(float maxDistanceSq) {
    AnmEditorState& e = g_anmTable.editor;
    QoScene* scene = e.scene;
    int32_t best = -1;
    float bestSq = 0.0f;
    for (int32_t i = 0; scene && scene->draw && i < scene->draw->instanceCount; ++i) {
        const QoSceneInstance* inst = EmitterAnims_instance(scene, i);
        QoHSpecial h{scene, nullptr, const_cast<QoSceneInstance*>(inst)};
        const QoMtx* m = QoSpecialGetMtx(&h);
        const float d =
            EmitterAnims_distanceSq(QoVec{m->m[3][0], m->m[3][1], m->m[3][2]}, e.cursor);
        if ((maxDistanceSq > 0.0f && d > maxDistanceSq) || (best != -1 && d >= bestSq))
            continue;
        best = i;
        bestSq = d;
    }
    e.selectedInstance = best;
    e.selectedRecord = -1;
    e.selectedEmitter = e.selectedEvent = -1;
    if (best != -1) {
        const QoHSpecial h{scene, nullptr, EmitterAnims_instance(scene, best)};
        // Stays -1 for an instance that has no record yet; Anm_AddRecord can then make one.
        e.selectedRecord = Anm_FindRecord(&h);
    }
    return best;
}

int32_t Anm_PickEmitter() {
    AnmEditorState& e = g_anmTable.editor;
    if (!EmitterAnims_recordOk(e.selectedRecord))
        return -1;
    const AnimEmitterRecord& r = g_anmTable.records[e.selectedRecord];
    e.selectedEmitter = EmitterAnims_pick(r.entryOffsets, r.emitterCount);
    return e.selectedEmitter;
}

int32_t Anm_PickEvent() {
    AnmEditorState& e = g_anmTable.editor;
    if (!EmitterAnims_recordOk(e.selectedRecord))
        return -1;
    const AnimEmitterRecord& r = g_anmTable.records[e.selectedRecord];
    e.selectedEvent = EmitterAnims_pick(r.eventOffsets, r.eventCount);
    return e.selectedEvent;
}

int32_t Anm_AddRecord(int32_t instanceIndex) {
    AnmTableState& t = g_anmTable;
    AnmEditorState& e = t.editor;
    if (!EmitterAnims_instance(e.scene, instanceIndex))
        return -1;
    // The slot: the current one, else the editing scene's, else a new one.
    int32_t slot = EmitterAnims_slotOk(e.editSlot) && t.slots[e.editSlot].inUse ? e.editSlot : -1;
    for (int32_t s = 0; s < kAnmSlots && slot == -1; ++s)
        if (t.slots[s].inUse && t.slots[s].scene == e.scene)
            slot = s;
    bool fresh = false;
    for (int32_t s = 0; s < kAnmSlots && slot == -1; ++s) {
        if (!t.slots[s].inUse) {
            slot = s;
            fresh = true;
        }
    }
    if (slot == -1)
        return -1;
    int32_t index = -1;
    for (int32_t k = 0; k < kAnmRecords && index == -1; ++k) {
        // The search starts at the hint and wraps round: with the hint at 5 it tries 5, 6 and so
        // on to the end, then 0 to 4. Each record is tried once.
        const int32_t i = (t.hint + k) % kAnmRecords;
        if (t.records[i].instanceIndex == -1)
            index = i;
    }
    if (index == -1)
        return -1;
    AnimEmitterRecord& r = t.records[index];
    EmitterAnims_clearRecord(r);
    EmitterAnims_bind(r, e.scene, instanceIndex);
    r.valueA = r.valueB = r.valueC = 0.0f;
    r.lastAnimTime = 0.99f;
    r.slot = uint8_t(slot);
    // A new slot is claimed only now that a record has been found, so a full record table does not
    // leave an empty slot behind. Like a loaded one, it starts inactive.
    if (fresh) {
        t.slots[slot] = {1, 0, e.scene, -1};
        e.editSlot = slot;
    }
    ++t.count;
    t.hint = (index + 1) % kAnmRecords;
    return index;
}

void Anm_RemoveRecord(int32_t record) {
    if (!EmitterAnims_recordOk(record))
        return;
    AnimEmitterRecord& r = g_anmTable.records[record];
    EmitterAnims_releaseAll(r);
    EmitterAnims_clearRecord(r);
    --g_anmTable.count;
    if (g_anmTable.editor.selectedRecord == record)
        g_anmTable.editor.selectedRecord = -1;
}

// Adds an entry at a world point to the selected record. Returns its index, or -1 if there is no
// usable selection or the record is full.
int32_t Anm_AddEmitter(const QoVec* point) {
    AnmEditorState& e = g_anmTable.editor;
    QoVec at;
    if (!EmitterAnims_toInstance(point, &at))
        return -1;
    AnimEmitterRecord& r = g_anmTable.records[e.selectedRecord];
    if (r.emitterCount >= kAnmEntries)
        return -1;
    const int32_t j = r.emitterCount++;
    std::memset(r.entryNames[j], 0, kAnmNameSize);
    // A name of 16 characters fills the field with no terminator, so entry names must be read
    // through EmitterAnims_name. The clearing above leaves the name empty if the current type does
    // not exist.
    if (const ParticleType* type = Particles_GetType(e.currentType))
        std::strncpy(r.entryNames[j], type->name, kAnmNameSize);
    r.entryTypes[j] = e.currentType;
    // Not 0, so a new entry emits in bursts; it is the value a burst of 1 takes when read from a
    // file older than version 5.
    r.entryBursts[j] = 60;
    r.entryPlayOnly[j] = 0;
    r.entryHandles[j] = -1;
    r.entryOffsets[j] = at;
    r.entryAngles[j][0] = e.currentAngles[0];
    r.entryAngles[j][1] = e.currentAngles[1];
    return j;
}

int32_t Anm_AddEvent(const QoVec* point) {
    AnmEditorState& e = g_anmTable.editor;
    QoVec at;
    if (!EmitterAnims_toInstance(point, &at))
        return -1;
    AnimEmitterRecord& r = g_anmTable.records[e.selectedRecord];
    if (r.eventCount >= kAnmEntries)
        return -1;
    const int32_t j = r.eventCount++;
    // The empty name is what keeps Anm_UpdateAll from dropping the event when the current event id
    // is -1.
    std::memset(r.eventNames[j], 0, kAnmNameSize);
    r.eventIds[j] = e.currentEventId;
    r.eventModes[j] = 1;
    r.eventTimes[j] = 50.0f;
    r.eventOffsets[j] = at;
    return j;
}

void AnmResetForTests() { Anm_ResetAll(); }
