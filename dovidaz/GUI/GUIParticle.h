// A "Particle" draw object shows a particle effect on a GUI page: at its
// first drawing it starts an emitter of its particle type (scaled by its x
// scale / 5) at its position, and then moves the emitter to its world matrix
// and draws the particle screen layer each time it is drawn. The GUI's
// per-frame sweep (GUI_SweepParticles) ends the effects that were not drawn:
// one hidden lets its live particles finish, one whose parent was not drawn
// is stopped at once. Main thread only.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

inline constexpr char kGUITypeParticle[] = "Particle";

class GUIParticle : public GUIDrawObject, public CSListLink<GUIParticle> {
public:
    GUIParticle();
    GUIParticle(const GUIParticle& source);
    GUIParticle& operator=(const GUIParticle&) = delete;
    // Leaves the sweep's list and stops its emitter.
    ~GUIParticle() override;

    void CopyFrom(const ISerialise* other) override;
    // The draw-object keys, then "Type"; a new type read while an emitter
    // runs stops it.
    void Serialise(ISerialiser* serialiser) override;
    // Marks it drawn this frame and joins the sweep's list while visible.
    void Draw(const QoMtx* parentMatrix, uint32_t parentColour) override;
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;
    void StopEmitter();

    int32_t emitter = -1;
    int32_t type = 0;  // "Type": the particle type's index, 0 none
    uint8_t registered = 0;
    uint8_t drawn = 0;
};

// The per-frame sweep after the GUI's drawing.
void GUI_SweepParticles();
// The objects the sweep looks after.
int32_t GUI_ParticleCount();
void GUIParticleResetForTests();
