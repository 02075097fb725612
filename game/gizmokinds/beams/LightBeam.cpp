/*
 * Runs beams of light that start at a source gizmo and pass from mirror to mirror. A gizmo's role,
 * taken from its options, decides whether it starts a beam, passes one on or does neither, and its
 * segment holds one leg of a chain through a target and a source pointer. On each pass PostUpdate
 * first re-places attached gizmos, then lets LightBeam_Animate advance the growth of a source's
 * chain, and then traces again where a retrace was asked for. Changes elsewhere, such as SetActive
 * or SetVisible, only mark sources for that later trace. Growth decides when a mirror lights and
 * when the beam's end hurts a character or moves an obstacle.
 */
#include "game/gizmokinds/beams/LightBeam.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharHits.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/beams/LightBeamInternal.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareTote.h"
#include "game/levels/LevelBorrow.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Fade lost per unit of dt: a fade that starts at 1 is used up once dt adds up to 0.25.
constexpr float kLightBeamFadeRate = 4.0f;
constexpr float kLightBeamGlowRate = 3.0f;
constexpr float kLightBeamEmitterLead = 0.1f;
constexpr float kLightBeamMirrorLead = 0.07f;
constexpr float kLightBeamSpotLift = 0.42f;
constexpr float kLightBeamMoonSpotLift = 0.26f;
constexpr float kLightBeamMarkerLift = 0.005f;
constexpr float kLightBeamProbeRange = 0.2f;
// Serves as the starting squared distance of the nearest search and as the distance reported when
// nothing was found. As a square it limits the search to about 31623 units.
constexpr float kLightBeamNone = 1.0e9f;
// The options the gizmo file carries, and those a copy takes.
constexpr uint16_t kLightBeamFileOptions = 0x3FFF;
// Differs from the file mask by bit 8 alone, so a copy keeps its own value of that bit.
constexpr uint16_t kLightBeamCopiedOptions = 0x3EFF;

// An unchecked cast, good for gizmos from a light beam manager's own list. A pointer of unknown
// kind has to go through GizmoLightBeam_From.
GizmoLightBeam* LightBeam_of(GizmoBase* g) { return static_cast<GizmoLightBeam*>(g); }

// A source going off lets go of the mirrors its chain reached: no trace of
// it will come to clear their lit bits ("Got Beam" would stay on).
void LightBeam_releaseChain(GizmoLightBeam* src) {
    GizmoManager* m = src->GetManager();
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoLightBeam* b = LightBeam_of(g);
        // The source's own segment is skipped, so callers that want its source pointer and lit bit
        // cleared do that themselves.
        if (b != src && b->segment.source == src) {
            b->segment.source = nullptr;
            b->options &= uint16_t(~kBeamLit);
        }
    }
}

// v through the 3x3 part of m (row vectors).
QoVec LightBeam_rotate(const QoVec& v, const QoMtx& m) {
    // With row vectors the rows of m are the turned axes, so {0, 0, -1} comes out as the third row
    // negated.
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

void LightBeam_setTranslation(QoMtx* m, const QoVec& p) {
    m->m[3][0] = p.x;
    m->m[3][1] = p.y;
    m->m[3][2] = p.z;
    m->m[3][3] = 1.0f;
}

void LightBeam_showModel(ZuboSpecial* model, bool on) {
    if (model && model->sceneObject)
        model->sceneObject->SetVisible(on ? 1 : 0);
}

// The file's option word and the gizmo's: file bits 0-7 stay, file bits
// 8-12 are option bits 9-13, file bit 13 is option bit 8.
uint16_t LightBeam_toFile(uint16_t o) {
    // Option 0x2301 shows the three moves: 0x01 stays, bits 9 and 13 become file bits 8 and 12
    // (0x1100), and bit 8 becomes file bit 13 (0x2000), giving 0x3101. Option bits 14 and 15 are
    // dropped.
    return uint16_t((o & 0xFF) | (((o >> 9) & 0x1F) << 8) | (((o >> 8) & 1) << 13));
}
// The inverse of LightBeam_toFile for the low 14 bits: 0x3101 turns back into 0x2301. Change both
// together, or saved options come back in the wrong places.
uint16_t LightBeam_fromFile(uint16_t f) {
    return uint16_t((f & 0xFF) | (((f >> 8) & 0x1F) << 9) | (((f >> 13) & 1) << 8));
}

// The option words of the older sections: version 12's u16 (bits 0-7 and
// option bits 9-12 from its bits 8-11), version 11's (bit 0 the emitter
// bit, bits 1-6 option bits 2-7, bits 7-10 option bits 9-12). Bits 8, 14
// and 15 keep their values; bit 13 was cleared before.
uint16_t LightBeam_fromV12(uint16_t kept, uint16_t w) {
    // 0xC100 is bits 8, 14 and 15. A word of 0x0F01 adds 0x01 and, from its bits 8-11, 0x1E00.
    kept &= uint16_t(0xC100);
    return uint16_t(kept | (w & 0xFF) | (((w >> 8) & 0xF) << 9));
}
// This older word has one role bit, so the result is an emitter or a mirror and no third role. For
// 0x0085, bit 0 gives the emitter role, bit 2 moves to option bit 3 (0x08) and bit 7 to option bit
// 9 (0x200).
uint16_t LightBeam_fromV11(uint16_t kept, uint16_t w) {
    kept &= uint16_t(0xC100);
    const uint16_t role = (w & 1) ? kBeamRoleEmitter : kBeamRoleMirror;
    return uint16_t(kept | role | (((w >> 1) & 0x3F) << 2) | (((w >> 7) & 0xF) << 9));
}

// Falls back to the current world for a gizmo that has none of its own; the result can still be
// null, so callers test it.
WorldInfo* LightBeam_world(const GizmoBase* g) {
    WorldInfo* w = Gizmo_GetWorld(g);
    return w ? w : WorldInfo_Current;
}

}  // namespace

LightBeamDrawRecord LightBeam_DrawStats;

// ---------------------------------------------------------------------------
// The gizmo

GizmoLightBeam::GizmoLightBeam() { segment.owner = this; }

// The models sit in a list outside the gizmo and were added with a pointer to it, so they have to
// go before the gizmo does.
GizmoLightBeam::~GizmoLightBeam() { ReleaseModels(); }

// Tells whether the gizmo starts a beam of its own right now. A staff spot does so while lit and
// an emitter unless it is dark; a mirror gives false even when lit, because its leg belongs to its
// source's chain.
bool GizmoLightBeam::TracesNow() const {
    if (Role() == kBeamRoleStaffSpot)
        return Lit();
    return Role() == kBeamRoleEmitter && !(options & kBeamDark);
}

int GizmoLightBeam::GetOutputCount() { return Role() == kBeamRoleEmitter ? 0 : 1; }

int GizmoLightBeam::GetOutput(int index, int force) {
    if (index != 0)
        return 0;
    // force skips the state test, so a hidden or inactive gizmo can still report its lit bit.
    if (!force && !(IsVisible() && IsActive()))
        return 0;
    return Lit() ? 1 : 0;
}

const char* GizmoLightBeam::GetOutputName(int index) {
    return index == 0 && Role() != kBeamRoleEmitter ? "Got Beam" : nullptr;
}

void GizmoLightBeam::StartGrowth(LightBeamSegment* s) const {
    // The growth field has two meanings: the delay still left while waiting, and the length
    // covered while growing. With a delay of 0.5, a speed of 2 and a length of 6, the beam waits
    // 0.5, then needs 3 more to be full. Without a delay or a speed it is full at once.
    if (startDelay > 0.0f) {
        s->SetGrowth(kBeamGrowWaiting);
        s->growth = startDelay;
    } else if (growSpeed > 0.0f) {
        s->SetGrowth(kBeamGrowing);
        s->growth = 0.0f;
    } else {
        s->SetGrowth(kBeamGrowFull);
    }
}

int GizmoLightBeam::SetActive(int on) {
    // Both values are taken before the state changes. A lingering beam still carries the active
    // flag, so wasOn alone can't tell a fading beam from a steady one.
    const bool wasOn = IsActive();
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    const bool fading = fade > 0.0f;
    // Switching on during a fade counts as a fresh start, so the beam is set up again. A plain
    // repeat on a steady beam falls to the early return further down and keeps its growth.
    if (on && IsVisible() && (!wasOn || fading)) {
        options &= uint16_t(~kBeamLit);
        fade = 0.0f;
        segment.source = nullptr;
        switch (Role()) {
            case kBeamRoleEmitter:
                segment.SetRetrace(true);
                // An emitter lights itself, whereas mirrors and staff spots come out of this
                // branch unlit and wait for something to light them.
                options |= kBeamLit;
                segment.SetGrowth(kBeamGrowOff);
                if (!(options & kBeamDark))
                    StartGrowth(&segment);
                PlaceEmitter(1);
                break;
            case kBeamRoleMirror:
                PlaceMirror(1);
                break;
            case kBeamRoleStaffSpot:
                segment.SetRetrace(true);
                // Growth stays off until the spot is lit; LightBeam_Animate then starts it.
                segment.SetGrowth(kBeamGrowOff);
                PlaceStaffSpot();
                break;
            default:
                break;
        }
        // A gizmo that comes on can stand in the way of, or pass on, beams from other sources, so
        // those sources need a new trace too.
        LightBeams_MarkAllForRetrace();
        return 0;
    }
    if (on && wasOn)
        return 0;
    // A lingering gizmo gets its active flag back and a full fade instead of going off.
    // LightBeam_UpdateFade does the real switching off when the fade reaches 0.
    if (!on && (options & kBeamLinger) && IsVisible() && wasOn) {
        fade = 1.0f;
        flags |= kGizmoActive;
        return 0;
    }
    // Reached when switching off without lingering, and when switching on while hidden. In the
    // second case the active flag is set but no beam is prepared.
    segment.source = nullptr;
    options &= uint16_t(~kBeamLit);
    LightBeam_releaseChain(this);
    return 0;
}

int GizmoLightBeam::SetFinished(int finished, int flagsIn) {
    // With bit 0 set this is a question and changes nothing: it answers 1 when a real call would
    // change the active state. An active gizmo asked about finished = 1 gives 1, an inactive one
    // gives 0.
    if (flagsIn & 1)
        return (IsActive() && finished) || (!IsActive() && !finished) ? 1 : 0;
    SetActive(!finished);
    return 1;
}

void GizmoLightBeam::SetVisible(int on) {
    const bool wasHidden = !IsVisible();
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    // The no-models option wins over visibility, so the flag can be on while both models stay
    // hidden.
    const bool show = on && !(options & kBeamNoModels);
    LightBeam_showModel(baseModel, show);
    LightBeam_showModel(receiverModel, show);
    if (wasHidden && IsActive())
        LightBeams_MarkAllForRetrace();
}

// The order matters. Models must exist before SetVisible can show them, and the gizmo must be
// visible before SetActive will prepare its beam. The active flag is cleared first because
// SetActive would otherwise see a beam that is already on and return early.
void GizmoLightBeam::Init(WorldInfo* world) {
    CreateModels(world);
    fade = 0.0f;
    markerGlow = 0.0f;
    for (SoundHandle& h : sounds)
        h = SoundHandle{};
    SetVisible(1);
    flags &= uint16_t(~kGizmoActive);
    SetActive(1);
}

// Reads one record of a section of version v, with each field guarded by the version that brought
// it in. The reads must consume exactly the bytes that version holds, in this order, or the fields
// after them shift. Returns 0 for an unknown version, a bad string or a section that ends too
// soon.
int GizmoLightBeam::LoadData(WorldInfo* world, int v) {
    if (v < 0 || v > kLightBeamSectionVersion)
        return 0;
    if (v <= 1) {
        std::memset(name, 0, sizeof name);
        if (GizRead_String(name, kGizmoNameSize) < 0)
            return 0;
        BinFileReadVec(&position);
    }
    // Versions before 3 hold two angles, y ahead of x, and angleZ keeps the value it had.
    if (v >= 3) {
        angleX = BinFileReadUShort();
        angleY = BinFileReadUShort();
        angleZ = BinFileReadUShort();
    } else {
        angleY = BinFileReadUShort();
        angleX = BinFileReadUShort();
    }
    headPitch = BinFileReadShort();
    headYaw = BinFileReadShort();
    if (v >= 9) {
        receiveAngleX = BinFileReadShort();
        receiveAngleY = BinFileReadShort();
    } else {
        receiveAngleX = receiveAngleY = 0;
    }
    if (v >= 7) {
        startDelay = BinFileReadFloat();
        growSpeed = BinFileReadFloat();
    } else {
        startDelay = growSpeed = 0.0f;
    }
    beamRadius = v >= 8 ? BinFileReadFloat() : 0.0f;
    scale = v >= 14 ? BinFileReadFloat() : 1.0f;
    if (v >= 13) {
        // Bits 14 and 15 are not part of the file word, so they keep the gizmo's own values.
        options = uint16_t((options & 0xC000) | LightBeam_fromFile(BinFileReadUShort()));
    } else {
        options &= uint16_t(~kBeamMoon);
        if (v == 12) {
            options = LightBeam_fromV12(options, BinFileReadUShort());
        } else if (v == 11) {
            options = LightBeam_fromV11(options, BinFileReadUShort());
        } else {
            // One byte an option, through its bit 0.
            uint16_t o = uint16_t(options & 0xC100);
            // Can only set bits. That is enough because o starts with the file-borne bits cleared.
            const auto bit = [&o](uint16_t mask, bool on) { o = uint16_t(on ? o | mask : o); };
            o |= (BinFileReadByte() != 0) ? kBeamRoleEmitter : kBeamRoleMirror;
            bit(kBeamNoModels, BinFileReadByte() & 1);
            bit(kBeamAbsorbing, BinFileReadByte() & 1);
            if (v >= 4) {
                bit(kBeamStored5, BinFileReadByte() & 1);
                bit(kBeamStored6, BinFileReadByte() & 1);
            } else {
                // Sections before version 4 lack this byte, and the option counts as on for them;
                // the other options without a byte count as off.
                o |= kBeamStored5;
            }
            if (v >= 5)
                bit(kBeamStored9, BinFileReadByte() & 1);
            // Even though the name is dropped it must be read, since the version 5 and older
            // records have it ahead of whatever follows.
            if (v <= 5) {
                // A name the kind no longer keeps: read into a field of its
                // own size and dropped.
                char dropped[kGizNameField];
                if (GizRead_String(dropped, kGizNameField) < 0)
                    return 0;
            }
            if (v >= 9) {
                bit(kBeamRedirect, BinFileReadByte() & 1);
                bit(kBeamHitsAimers, BinFileReadByte() & 1);
                bit(kBeamDirectional, BinFileReadByte() & 1);
            }
            if (v >= 10)
                bit(kBeamLinger, BinFileReadByte() & 1);
            options = o;
        }
    }
    // One test after the last read covers the fixed-size reads above. On failure the fields have
    // already been overwritten, so a 0 does not mean the gizmo is unchanged.
    if (BinFileBytesPastEnd() > 0)
        return 0;
    // The loaded role may differ from the earlier one, so models are added or removed to match it.
    CreateModels(world);
    return 1;
}

// Writes the fields in the order in which LoadData's newest branches read them. A new field needs
// a step here, a guarded read there and a higher section version. Name and position are not
// written here.
int GizmoLightBeam::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleX);
    GizWrite_UShort(angleY);
    GizWrite_UShort(angleZ);
    GizWrite_Short(headPitch);
    GizWrite_Short(headYaw);
    GizWrite_Short(receiveAngleX);
    GizWrite_Short(receiveAngleY);
    GizWrite_Float(startDelay);
    GizWrite_Float(growSpeed);
    GizWrite_Float(beamRadius);
    GizWrite_Float(scale);
    GizWrite_UShort(LightBeam_toFile(uint16_t(options & kLightBeamFileOptions)));
    return 1;
}

void GizmoLightBeam::UpdatePlacement() {
    PlaceByRole(1);
    // These two roles start a beam, so a moved one needs its own chain traced again.
    if (Role() == kBeamRoleEmitter || Role() == kBeamRoleStaffSpot)
        segment.SetRetrace(true);
}

// Deletes the models through the list that owns them and nulls the pointers, so a second call
// finds nothing to do.
void GizmoLightBeam::ReleaseModels() {
    for (ZuboSpecial** m : {&baseModel, &receiverModel}) {
        if (*m && (*m)->owner)
            (*m)->owner->Delete(*m);
        *m = nullptr;
    }
}

// Brings the models in line with the role and can be called repeatedly: existing ones are kept,
// missing ones made, and ones the role has no use for deleted. An inert gizmo neither gains nor
// loses models here.
void GizmoLightBeam::CreateModels(WorldInfo* world) {
    if (!world)
        world = LightBeam_world(this);
    auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr;
    const auto make = [&](ZuboSpecial** model, const char* special) {
        if (*model || !list)
            return;
        // A level without this special leaves the pointer null, which the later uses of the models
        // test for.
        const ZuboSpecial* def = Level_FindSpecial(nullptr, world, special);
        if (def)
            *model = list->Add(def, def->GetWorldMatrix(), this, 1);
    };
    if (Role() == kBeamRoleEmitter || Role() == kBeamRoleMirror)
        make(&baseModel, "LightBase");
    if (Role() == kBeamRoleMirror)
        make(&receiverModel, "LightReceiver");
    const auto release = [](ZuboSpecial** m) {
        if (*m && (*m)->owner)
            (*m)->owner->Delete(*m);
        *m = nullptr;
    };
    if (Role() == kBeamRoleEmitter || Role() == kBeamRoleStaffSpot)
        release(&receiverModel);
    if (Role() == kBeamRoleStaffSpot)
        release(&baseModel);
    // Freshly made models must take on the gizmo's present visibility, as SetVisible may have run
    // before they existed.
    const bool show = IsVisible() && !(options & kBeamNoModels);
    LightBeam_showModel(baseModel, show);
    LightBeam_showModel(receiverModel, show);
}

// Gives the orientation of the foot, without the head's pitch and yaw. The callers here write the
// translation themselves afterwards.
void GizmoLightBeam::BaseMatrix(QoMtx* out) {
    Gizmo_MtxFromAngles(out, angleX, angleY, angleZ);
    if (attachment) {
        QoVec at = position;
        ApplyAttachment(out, &at, 1);
    }
}

void GizmoLightBeam::HeadMatrix(QoMtx* out) {
    QoMtx turn, rotation;
    Gizmo_MtxFromAngles(&turn, uint16_t(headPitch), uint16_t(headYaw), 0);
    Gizmo_MtxFromAngles(&rotation, angleX, angleY, angleZ);
    // The head's own turn comes first and the gizmo's angles second, so pitch and yaw are relative
    // to the gizmo. Swapping the factors would turn the head about the wrong axes.
    QoMtxMul(out, &turn, &rotation);
    if (attachment) {
        QoVec at = position;
        LightBeam_setTranslation(out, {0.0f, 0.0f, 0.0f});
        // A side effect to know about: on an attached gizmo, building this matrix also moves
        // position to where the attachment puts it. The translation is then cleared again, so
        // callers must set it from position.
        if (ApplyAttachment(out, &at, 0))
            position = {out->m[3][0], out->m[3][1], out->m[3][2]};
        LightBeam_setTranslation(out, {0.0f, 0.0f, 0.0f});
    }
}

namespace {

// The emitter's and the mirror's common placement.
void LightBeam_placeHead(GizmoLightBeam* g, float lead, int32_t moveModels) {
    QoMtx head;
    // Must come before position is read, since HeadMatrix can move an attached gizmo.
    g->HeadMatrix(&head);
    // The head looks along its negative z axis. With an identity head matrix at (0, 1, 0) and a
    // lead of 0.1, the beam starts at (0, 1, -0.1).
    const QoVec d = LightBeam_rotate({0.0f, 0.0f, -1.0f}, head);
    g->beamDirection = d;
    g->beamStart = {g->position.x + d.x * lead, g->position.y + d.y * lead,
                    g->position.z + d.z * lead};
    if (moveModels) {
        QoMtx base;
        g->BaseMatrix(&base);
        LightBeam_setTranslation(&base, g->position);
        if (g->baseModel)
            g->baseModel->SetWorldMatrix(&base);
        // The receiver turns with the head, while the base above follows the gizmo's angles alone.
        if (g->receiverModel && g->Role() == kBeamRoleMirror) {
            QoMtx at = head;
            LightBeam_setTranslation(&at, g->position);
            g->receiverModel->SetWorldMatrix(&at);
        }
    }
    // The normal is built from the receive angles only; neither the head's turn nor the gizmo's
    // angles are mixed in here.
    g->receiveNormal = {0.0f, 0.0f, 1.0f};
    if (g->options & kBeamDirectional) {
        QoMtx r;
        Gizmo_MtxFromAngles(&r, uint16_t(g->receiveAngleX), uint16_t(g->receiveAngleY), 0);
        g->receiveNormal = LightBeam_rotate({0.0f, 0.0f, 1.0f}, r);
    }
}

}  // namespace

void GizmoLightBeam::PlaceEmitter(int32_t moveModels) {
    LightBeam_placeHead(this, kLightBeamEmitterLead, moveModels);
}

void GizmoLightBeam::PlaceMirror(int32_t moveModels) {
    LightBeam_placeHead(this, kLightBeamMirrorLead, moveModels);
}

// A staff spot has no receiving face, so it reuses those fields for its ground marker:
// receiveNormal holds the marker's position, and receiveAngleX and receiveAngleY hold its x and z
// angles. Code that treats them as a normal must check the role first.
void GizmoLightBeam::PlaceStaffSpot() {
    QoVec marker = position;
    WorldInfo* world = LightBeam_world(this);
    const float h = world && world->levelScene
                        ? ProbeGroundHeight(nullptr, &position, kLightBeamProbeRange, 0)
                        : kLightBeamNoGround;
    // Without ground, the marker's height keeps this sentinel and beamStart keeps its last value.
    marker.y = kLightBeamNoGround;
    if (h != kLightBeamNoGround) {
        beamStart = {position.x,
                     h + ((options & kBeamMoon) ? kLightBeamMoonSpotLift : kLightBeamSpotLift),
                     position.z};
        marker.y = h + kLightBeamMarkerLift;
        // The probe gives no slope: the marker lies flat.
        const QoVec up = {0.0f, 1.0f, 0.0f};
        uint16_t ax = 0, az = 0;
        DirToAnglesXZ(&up, &ax, &az);
        receiveAngleX = int16_t(ax);
        receiveAngleY = int16_t(az);
    }
    receiveNormal = marker;
    // A lit spot keeps the direction it is shining in. An unlit one follows its yaw: angle 0 gives
    // (0, 0, -1).
    if (!Lit())
        beamDirection = {-QoSinAng(angleY), 0.0f, -QoCosAng(angleY)};
}

void GizmoLightBeam::PlaceByRole(int32_t moveModels) {
    switch (Role()) {
        case kBeamRoleEmitter:
            PlaceEmitter(moveModels);
            break;
        case kBeamRoleMirror:
            PlaceMirror(moveModels);
            break;
        case kBeamRoleStaffSpot:
            PlaceStaffSpot();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Growth

void LightBeam_UpdateFade(GizmoLightBeam* g, float dt) {
    // A beam that isn't fading is left alone. With dt at 1/30, a fade of 1 drops by about 0.133 a
    // call and ends on the eighth.
    if (!g || !(g->fade > 0.0f))
        return;
    g->fade -= kLightBeamFadeRate * dt;
    if (g->fade <= 0.0f) {
        g->fade = 0.0f;
        // Carries out the switch-off that SetActive put off for a lingering beam, including the
        // release of its mirrors.
        g->flags &= uint16_t(~kGizmoActive);
        g->options &= uint16_t(~kBeamLit);
        g->segment.source = nullptr;
        LightBeam_releaseChain(g);
    }
}

namespace {

// A character of the beam's end takes its hit (both of a special-move pair).
void LightBeam_burn(GizmoLightBeam* source, LightBeamSegment* s) {
    auto* ch = static_cast<GameObject*>(s->target);
    if (!ch)
        return;
    GameObject* attacker = nullptr;
    GameObject* victim = nullptr;
    // Both partners are hit only if the pair is complete; otherwise the hit goes to the character
    // the beam reached.
    if (SpecialMove_Pair(ch, &attacker, &victim) && attacker && victim) {
        Char_TakeHit(nullptr, attacker, 1.0f, 0x2000000u, 0, 1);
        Char_TakeHit(nullptr, victim, 1.0f, 0x2000000u, 0, 1);
    } else {
        Char_TakeHit(nullptr, ch, 1.0f, 0x2000000u, 0, 1);
    }
    if (ch->ctx.contextId == -1 && !(ch->modeFlags & kModeFlagHeadingLocked)) {
        // The factor is 65536 / 2π, radians to 16-bit angle units, and the added 0x8000 is half a
        // turn, so the character faces against the beam. A hit direction of (0, 0, 1) gives
        // heading 0x8000; negative angles wrap round in the cast.
        const float a = std::atan2(s->hitDirection.x, s->hitDirection.z) * 10430.378f;
        ch->heading = ch->targetHeading = uint16_t(0x8000 + int32_t(a));
    }
    Sfx_PlayEx(kLightBeamSoundDamage, &ch->pos, &source->sounds[2], 0);
}

}  // namespace

// Walks the chain from the source through its mirrors and advances each leg it reaches. A leg
// beyond a mirror starts only once the leg before it is full, so light travels along the chain in
// order. Does nothing while the builder's mode word is 1.
void LightBeam_Animate(GizmoLightBeamManager*, GizmoLightBeam* src, float dt) {
    if (!src || Builder_ModeWord() == 1)
        return;
    // Goes before the active test, because the fade may end in this very call and switch the
    // source off.
    LightBeam_UpdateFade(src, dt);
    if (!src->IsActive())
        return;
    // Worked out afresh on each call; the loop below sets it again if it still applies.
    src->options &= uint16_t(~kBeamLocked);
    if (!src->Lit())
        return;
    // Covers a source that was lit without SetActive starting its growth, such as a staff spot.
    if (src->segment.Growth() == kBeamGrowOff)
        src->StartGrowth(&src->segment);
    LightBeamSegment* s = &src->segment;
    // The limit ends the walk when mirrors send the beam round in a ring.
    for (int32_t i = 0; s && i < kLightBeamMaxSegments; ++i) {
        // Delay and speed come from the gizmo whose leg this is, so mirrors in one chain can grow
        // at different rates.
        const GizmoLightBeam* owner = s->owner ? s->owner : src;
        if (s->Growth() == kBeamGrowWaiting) {
            s->growth -= dt;
            if (s->growth <= 0.0f || owner->startDelay <= 0.0f) {
                s->growth = 0.0f;
                // A leg that ends its wait here gains length from the next call on. With no growth
                // speed it is full now, and the rest of this pass already treats it so.
                s->SetGrowth(owner->growSpeed > 0.0f ? kBeamGrowing : kBeamGrowFull);
            }
        } else if (s->Growth() == kBeamGrowing) {
            s->growth += owner->growSpeed * dt;
            if (s->growth >= s->length || owner->growSpeed <= 0.0f)
                s->SetGrowth(kBeamGrowFull);
        }
        const bool full = s->Growth() == kBeamGrowFull;
        GizmoLightBeam* mirror =
            s->HitKind() == kBeamHitMirror ? static_cast<GizmoLightBeam*>(s->target) : nullptr;
        // The target is read as a mirror only when the hit kind says so; for other kinds the same
        // pointer holds a character or an obstacle.
        if (mirror) {
            if (full) {
                // The sound is tied to the change from unlit to lit. The lighting itself is
                // repeated on each pass.
                if (!mirror->Lit())
                    Sfx_Play(kLightBeamSoundDeflect, &mirror->position, 0);
                LightBeam_LightMirror(mirror, src, i + 1);
            } else if (mirror->options & kBeamAimLock) {
                // The beam is still on its way to a mirror with this option, so the source is
                // marked locked until that leg is full.
                src->options |= kBeamLocked;
            }
            LightBeamSegment* next = &mirror->segment;
            // The walk ends at a mirror that points back to this leg, whose leg belongs to another
            // source, or that absorbs the light. Going on would advance another chain's growth.
            if (next == s || next->source != src || (mirror->options & kBeamAbsorbing))
                break;
            // The new leg starts with the mirror's own delay and is handled by the next turn of
            // this loop. Mirrors with neither delay nor speed therefore fill one after another
            // within a single call.
            if (next->Growth() == kBeamGrowOff && full) {
                next->SetGrowth(kBeamGrowWaiting);
                next->growth = mirror->startDelay;
            }
            s = next;
            continue;
        }
        // Repeats on each call while the full beam rests on the character, so the damage goes on
        // until the beam or the character moves away.
        if (s->HitKind() == kBeamHitCharacter && full) {
            LightBeam_burn(src, s);
        } else if (s->HitKind() == kBeamHitObstacle && full) {
            auto* o = static_cast<GizmoBase*>(s->target);
            if (o && !LightBeam_ObstacleResting(o))
                ObstacleGizmo_PlayForward(o);
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// The manager

GizmoLightBeamManager::GizmoLightBeamManager(WorldInfo* world, uint16_t kind)
    : GizmoManager(world, kind) {
    static const char* const names[kBeamMtls] = {"LightBeam1", "LightBeam2", "MoonBeam"};
    QoScene* scene = Builder_SharedScene();
    // The order of the names fixes the material indices. Without the shared scene or a special,
    // the entry is null.
    for (int32_t i = 0; i < kBeamMtls; ++i) {
        QoHSpecial h = {};
        materials[i] =
            scene && QoSpecialFind(scene, &h, names[i]) ? QoSpecialGetMtl(&h, 0) : nullptr;
    }
}

const QoHSpecial* GizmoLightBeamManager::HeadModel(WorldInfo* world) {
    if (const QoHSpecial* shared = WorldInfo_GetSpecial(world, kWorldSpecialLightEmitter))
        return shared;
    // The level's own emitter head when the shared table has none.
    if (!headLooked && world && world->levelScene) {
        // Set before the search, so a level without the special is searched once and the cleared
        // handle stands for the miss.
        headLooked = 1;
        if (!QoSpecialFind(world->levelScene, &headModel, "LightEmitter"))
            QoSpecialClear(&headModel);
    }
    return QoSpecialExists(&headModel) ? &headModel : nullptr;
}

void GizmoLightBeamManager::PostUpdate(WorldInfo* world, float dt) {
    if (!world)
        world = GetWorld();
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLightBeam* b = LightBeam_of(g);
        // A hidden gizmo is passed over unless it is still fading, which must run on to its end.
        if (!b->IsActive() || !(b->IsVisible() || b->fade > 0.0f))
            continue;
        const int32_t role = b->Role();
        // Placement comes before the trace further down, so a source on a moving object is traced
        // from where it is now.
        if (b->attachment && b->UpdateAttachmentPosition()) {
            b->PlaceByRole(1);
            // A moved mirror may affect chains from other sources, while a moved source affects
            // its own. Sources earlier in the list have had their turn and pick up the mark on the
            // next pass.
            if (role == kBeamRoleMirror || role == kBeamRoleInert)
                LightBeams_MarkAllForRetrace();
            else
                b->segment.SetRetrace(true);
        }
        const bool source = role == kBeamRoleEmitter || (role == kBeamRoleStaffSpot && b->Lit());
        if (source)
            Sfx_PlayEx(kLightBeamSoundEmit, &b->position, &b->sounds[0], 0);
        if (role == kBeamRoleStaffSpot) {
            // An unlit spot's marker glows when a player's character has the needed capability,
            // but not while either player is already interacting with it or targeting it.
            bool wanted = false;
            if (!b->Lit()) {
                bool targeted = false;
                for (int32_t p = 0; p < 2; ++p) {
                    const GameObject* c = CurrentPlayerChar[p];
                    if (c && (c->interaction == b || c->interactFrameTarget == b))
                        targeted = true;
                }
                for (int32_t p = 0; p < 2 && !targeted; ++p)
                    if (Char_GetCapabilityMask(CurrentPlayerChar[p]) & kLightBeamCapability)
                        wanted = true;
            }
            b->markerGlow = SeekValue(b->markerGlow, wanted ? 1.0f : 0.0f, kLightBeamGlowRate * dt);
            if (b->markerGlow > 0.0f)
                CarryItems_GlowAt(&b->receiveNormal, b->markerGlow);
        }
        if (role == kBeamRoleEmitter || role == kBeamRoleStaffSpot) {
            // Growth runs first and uses the legs of the last trace; a new trace then takes effect
            // on the next pass.
            LightBeam_Animate(this, b, dt);
            if (b->segment.Retrace() || NeedsRetrace(b))
                TraceBeam(world, b);
        }
    }
    // A beam end resting on a destructible keeps burning it on the frames
    // that need no new trace.
    if (dwellSource && !dwellTraced && lastDestructible) {
        // A null target tells LightBeam_Dwell that the beam no longer rests on something, either
        // because the destructible fell or because the source stopped tracing.
        if (lastDestructible->IsStanding() && dwellSource->TracesNow())
            LightBeam_Dwell(this, world, lastDestructible, dt);
        else
            LightBeam_Dwell(this, world, nullptr, dt);
    }
    // Cleared for the next pass, where it tells whether a trace has already dealt with the
    // dwelling.
    dwellTraced = 0;
}

void GizmoLightBeamManager::Draw(WorldInfo* world, float) {
    if (!world)
        world = GetWorld();
    const QoHSpecial* head = HeadModel(world);
    // No head model means nothing is drawn, beams included.
    if (!head)
        return;
    const bool editing = Builder_ModeWord() == 1;
    const int32_t batches = LightBeam_DrawStats.batches;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLightBeam* b = LightBeam_of(g);
        if (!b->IsVisible() || (b->flags & kGizmoCutsceneHidden))
            continue;
        const int32_t role = b->Role();
        if (!(b->options & kBeamNoModels)) {
            if (role == kBeamRoleStaffSpot && b->IsActive()) {
                DrawPulsingMarkers(world, &b->receiveNormal, b->receiveAngleX, b->receiveAngleY,
                                   1.0f, b->scale, -1, -1);
            } else if (role == kBeamRoleEmitter) {
                QoMtx m;
                // Has to run before position is used, as it may move an attached gizmo.
                b->HeadMatrix(&m);
                LightBeam_setTranslation(&m, b->position);
                QoSpecialDraw(head, &m, 0);
            }
        }
        if (b->IsActive() && (role == kBeamRoleEmitter || role == kBeamRoleStaffSpot) && !editing)
            DrawBeam(b);
    }
    // Counts only the batches added during this call, and reports once in the manager's life.
    if (!batchesReported && LightBeam_DrawStats.batches > batches) {
        batchesReported = 1;
        char line[96];
        std::snprintf(line, sizeof line, "light beam: %d ribbons in 3-D batches of format 0x%x\n",
                      LightBeam_DrawStats.batches - batches, LightBeam_DrawStats.lastFormat);
        QoDebugPrint(line);
    }
}

int GizmoLightBeamManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX,
                                       uint16_t yaw, uint16_t angleZ, int32_t replace) {
    GizmoLightBeam* b = GizmoLightBeam_From(gizmo);
    WorldInfo* world = GetWorld() ? GetWorld() : WorldInfo_Current;
    const QoHSpecial* head = HeadModel(world);
    if (!b || !position || !head)
        return 0;
    // The gizmo itself is posed for the preview and put back at the end. The tests that can return
    // come before the first change, so a return added below this point must restore the values
    // too.
    const QoVec keptAt = b->position;
    const uint16_t kept[3] = {b->angleX, b->angleY, b->angleZ};
    b->position = *position;
    b->angleX = angleX;
    b->angleY = yaw;
    b->angleZ = angleZ;
    const int32_t role = b->Role();
    // Passing 0 leaves the world's models where they stand, but beamStart and beamDirection are
    // worked out for the preview pose and keep it afterwards.
    if (replace && (role == kBeamRoleEmitter || role == kBeamRoleMirror))
        b->PlaceByRole(0);
    if (role == kBeamRoleStaffSpot) {
        DrawPulsingMarkers(world, &b->receiveNormal, b->receiveAngleX, b->receiveAngleY, 1.0f,
                           b->scale, -1, -1);
    } else {
        QoMtx base, m;
        b->BaseMatrix(&base);
        LightBeam_setTranslation(&base, *position);
        b->HeadMatrix(&m);
        LightBeam_setTranslation(&m, *position);
        if (b->baseModel && b->baseModel->GetHandle())
            QoSpecialDraw(b->baseModel->GetHandle(), &base, 0);
        if (role == kBeamRoleEmitter)
            QoSpecialDraw(head, &m, 0);
        else if (b->receiverModel && b->receiverModel->GetHandle())
            QoSpecialDraw(b->receiverModel->GetHandle(), &m, 0);
    }
    // Also undoes a move that HeadMatrix made to an attached gizmo's position.
    b->position = keptAt;
    b->angleX = kept[0];
    b->angleY = kept[1];
    b->angleZ = kept[2];
    return 1;
}

void LightBeam_LightMirror(GizmoLightBeam* mirror, const GizmoLightBeam* src, int32_t index) {
    if (!mirror)
        return;
    // The lit bit is set on each call, while the debug line below comes once for a mirror. Callers
    // count from 1, so index 1 is the first mirror after the source.
    mirror->options |= kBeamLit;
    if (mirror->reported)
        return;
    mirror->reported = 1;
    char line[128];
    std::snprintf(line, sizeof line, "light beam: %s lit by %s at segment %d of its chain\n",
                  mirror->name, src ? src->name : "-", int(index));
    QoDebugPrint(line);
}

// Makes two bit arrays, active and visible, with one bit for each gizmo. An empty list gives null,
// which the store and restore methods accept.
void* GizmoLightBeamManager::CreateProgress(WorldInfo*) {
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoLightBeamManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoLightBeam_ResetProgress(world, record);
    int32_t i = 0;
    // A bit belongs to a place in the list, not to a name, so a restore needs the gizmos in the
    // same order.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        if (GizmoProgressItem* item = record->Item(0))
            item->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* item = record->Item(1))
            item->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void GizmoLightBeamManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoLightBeam* b = LightBeam_of(g);
        // Runs even without a record, which leaves the gizmo in its starting state. It must come
        // before the saved flags are applied, since it turns both of them on.
        b->Init(world);
        if (!record)
            continue;
        const auto bit = [&](int32_t a) {
            const GizmoProgressItem* item = record->Item(a);
            return item && item->GetBit(i);
        };
        const bool visible = bit(1);
        // The flags are written straight in, without SetActive, so no fade or release is set off.
        // A missing array reads as off.
        b->flags = uint16_t((b->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (bit(0) ? kGizmoActive : 0) | (visible ? kGizmoVisible : 0));
        if (!visible && !(b->options & kBeamNoModels))
            b->SetVisible(0);
    }
}

int GizmoLightBeamManager::GetSectionVersion() { return kLightBeamSectionVersion; }

void GizmoLightBeamManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    if (!list || !count || gizmos.GetCount() == 0)
        return;
    // Appends after what the caller has already listed and stops at max, so the list may end up
    // with fewer than these three.
    for (int32_t id : {kLightBeamSoundEmit, kLightBeamSoundDeflect, kLightBeamSoundDamage})
        if (*count < max)
            list[(*count)++] = id;
}

GizmoBase* GizmoLightBeamManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoLightBeam;
}

GizmoBase* GizmoLightBeamManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                             const QoVec* position, uint16_t, uint16_t yaw,
                                             uint16_t, void*) {
    GizmoLightBeam* from = GizmoLightBeam_From(source);
    if (!from)
        return nullptr;
    GizmoLightBeam* b = GizmoLightBeam_From(AddGizmo(world, position, yaw, 0));
    if (!b)
        return nullptr;
    b->headPitch = from->headPitch;
    b->headYaw = from->headYaw;
    b->receiveAngleX = from->receiveAngleX;
    b->receiveAngleY = from->receiveAngleY;
    // The new gizmo keeps its own bits 8, 14 and 15 and takes the rest from the source.
    b->options = uint16_t((b->options & ~kLightBeamCopiedOptions) |
                          (from->options & kLightBeamCopiedOptions));
    return b;
}

// ---------------------------------------------------------------------------
// The kind

GizmoLightBeam* GizmoLightBeam_From(void* gizmo) {
    auto* header = static_cast<GIZMO*>(gizmo);
    // The checked way from an untyped pointer to a light beam. It gives null for a null pointer,
    // an unset class flag, another kind, or before GizmoLightBeam_Describe has set the kind
    // number.
    if (!header || !header->classFlag || GizKind_LightBeam < 0 ||
        header->kindIndex != uint8_t(GizKind_LightBeam))
        return nullptr;
    return static_cast<GizmoLightBeam*>(static_cast<GizmoBase*>(header));
}

GizmoLightBeamManager* GizmoLightBeam_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_LightBeam < 0)
        return nullptr;
    // The dynamic cast gives null if the manager in that slot is of another type.
    return dynamic_cast<GizmoLightBeamManager*>(
        Gizmos_GetManager(world->gizmos, GizKind_LightBeam));
}

GizmoLightBeam* LightBeams_FindNearest(GizmoLightBeamManager* m, const QoVec* point,
                                       GameObject* character, float* distance) {
    GizmoLightBeam* best = nullptr;
    float bestSq = kLightBeamNone;
    // A null manager or point makes the loop empty, and the caller gets null with the "none"
    // distance.
    for (GizmoBase* g = m && point ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoLightBeam* b = LightBeam_of(g);
        // The character acts as a switch here: with one given, hidden or inactive gizmos are left
        // out; with null, the whole list counts.
        if (character && !(b->IsVisible() && b->IsActive()))
            continue;
        const QoVec d = {b->position.x - point->x, b->position.y - point->y,
                         b->position.z - point->z};
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        // Squares are compared to save a root per gizmo. On a tie the gizmo earlier in the list
        // wins.
        if (sq < bestSq) {
            best = b;
            bestSq = sq;
        }
    }
    if (distance)
        *distance = best ? std::sqrt(bestSq) : kLightBeamNone;
    return best;
}

GameObject* LightBeam_FindHitCharacter(GizmoLightBeamManager* m, GizmoLightBeam* beam) {
    // A chain can't pass through more distinct gizmos than the list has, so their count ends the
    // search when mirrors form a ring.
    int32_t steps = 0;
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
        ++steps;
    // The step reads the target as a light beam, which holds because the body returns for hit
    // kinds other than a mirror.
    for (; beam && steps-- > 0; beam = static_cast<GizmoLightBeam*>(beam->segment.target)) {
        const int32_t kind = beam->segment.HitKind();
        if (kind == kBeamHitCharacter)
            return static_cast<GameObject*>(beam->segment.target);
        if (kind != kBeamHitMirror)
            return nullptr;
    }
    return nullptr;
}

// Only sets marks; the tracing is left to the next PostUpdate, so calling this several times in a
// frame costs little.
int32_t LightBeams_MarkAllForRetrace() {
    GizmoLightBeamManager* m = GizmoLightBeam_GetManager(WorldInfo_Current);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoLightBeam* b = LightBeam_of(g);
        if (b->Role() == kBeamRoleEmitter || b->Role() == kBeamRoleStaffSpot)
            b->segment.SetRetrace(true);
    }
    return 0;
}

void GizmoLightBeam_ResetProgress(WorldInfo*, void* progress) {
    // The 2 matches the number of arrays made by CreateProgress, and both must change together.
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

GizmoManager* GizmoLightBeamManager_Create(WorldInfo* world) {
    // No manager can be made until GizmoLightBeam_Describe has stored a kind number in range.
    if (GizKind_LightBeam < 0 || GizKind_LightBeam >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoLightBeamManager(world, uint16_t(GizKind_LightBeam));
}

void GizmoLightBeam_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "LightBeam";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoLightBeamManager_Create;
    desc->callbacks.progressDefaults = GizmoLightBeam_ResetProgress;
    desc->callbacks.flags = 0x69C0;
    // The lookups and the manager factory in this file depend on this number, so the kind must be
    // described before they are used.
    GizKind_LightBeam = kind;
}

void LightBeamResetForTests() {
    LightBeam_DrawStats = LightBeamDrawRecord{};
    // Clears the Curios word table along with the draw counts; the kind number stays registered.
    Curios_WordTable = nullptr;
    Curios_WordCount = 0;
}
