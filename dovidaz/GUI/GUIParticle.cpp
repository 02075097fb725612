/*
 * Drawing and the sweep work together through a shared list and two flags. Draw marks the object
 * and puts it in the list, DrawSelf starts or moves the emitter, and GUI_SweepParticles clears the
 * mark or ends the effect. The sweep must run once after each frame's drawing: run before it, it
 * would find the marks unset and stop running effects.
 */
#include "dovidaz/GUI/GUIParticle.h"

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Serialise/ISerialiser.h"

namespace {

constexpr int32_t kGUIParticleScreenLayer = 5;
// An x scale of 5 starts the emitter at scale 1, and 2.5 at one half.
constexpr float kGUIParticleScaleDivisor = 5.0f;

CSListHeader<GUIParticle>& GUIParticle_list() {
    static CSListHeader<GUIParticle> list;
    return list;
}

}  // namespace

GUIParticle::GUIParticle() { SetType(kGUITypeParticle); }

// Starts from the defaults and copies no running state, so the copy has no emitter and is in no
// list until it is drawn.
GUIParticle::GUIParticle(const GUIParticle& source) : GUIParticle() { CopyFrom(&source); }

GUIParticle::~GUIParticle() {
    if (registered)
        GUIParticle_list().Remove(this);
    StopEmitter();
}

void GUIParticle::CopyFrom(const ISerialise* other) {
    GUIDrawObject::CopyFrom(other);
    if (const auto* p = dynamic_cast<const GUIParticle*>(other))
        type = p->type;
}

void GUIParticle::Serialise(ISerialiser* serialiser) {
    GUIDrawObject::Serialise(serialiser);
    serialiser->SetGroup("Basic", 0);
    serialiser->SetGroup("Effect", 1);
    const int32_t before = type;
    serialiser->SerialiseInt("Type", &type);
    if (serialiser->IsReading() && type != before)
        StopEmitter();
}

void GUIParticle::Draw(const QoMtx* parentMatrix, uint32_t parentColour) {
    drawn = 1;
    if (!registered && IsVisible()) {
        GUIParticle_list().InsertAfter(this, GUIParticle_list().Tail());
        registered = 1;
    }
    GUIDrawObject::Draw(parentMatrix, parentColour);
}

void GUIParticle::DrawSelf(const QoMtx* world, uint32_t*) {
    // The drawing that starts the emitter uses the object's own position and returns; the world
    // matrix is applied from the next drawing on.
    if (emitter == -1) {
        if (type != 0)
            Particles_StartEmitterScaled(&emitter, type, position[0], position[1], position[2],
                                         scale[0] / kGUIParticleScaleDivisor);
        return;
    }
    VuMtx frame;
    static_cast<QoMtx&>(frame) = *world;
    Particles_SetEmitterMtx2(&emitter, &frame);
    Particles_SetEmitterPos(emitter, world->m[3][0], world->m[3][1], world->m[3][2]);
    Particles_RenderLayer(kGUIParticleScreenLayer);
}

void GUIParticle::StopEmitter() {
    if (emitter != -1)
        Particles_StopEmitter(&emitter);
}

void GUI_SweepParticles() {
    CSListHeader<GUIParticle>& list = GUIParticle_list();
    for (GUIParticle* p = list.Head(); p;) {
        // Read before the object can be removed, which unlinks it. The qualified name picks the
        // sweep's link, as the object also has a link as a list entry of its page.
        GUIParticle* next = p->CSListLink<GUIParticle>::Next();
        if (p->drawn && p->IsVisible()) {
            p->drawn = 0;
        } else {
            list.Remove(p);
            p->registered = 0;
            if (!p->IsVisible())
                Particles_ReleaseEmitter(&p->emitter);
            else
                Particles_StopEmitter(&p->emitter);
        }
        p = next;
    }
}

int32_t GUI_ParticleCount() { return GUIParticle_list().GetCount(); }

void GUIParticleResetForTests() {
    CSListHeader<GUIParticle>& list = GUIParticle_list();
    while (GUIParticle* p = list.Head()) {
        list.Remove(p);
        p->registered = 0;
    }
}
