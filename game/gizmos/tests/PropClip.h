// Test support: clips for level specials, written by the engine's animation
// writer. Joint 0 of a clip of n frames stands `step` further along x at
// every frame: x = step x (frame - 1), frames from 1.
#pragma once

#include "davade/anim/qoanim.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Editor/Placeable.h"
#include "physics/dynamics/rigidbody.h"

#include <cstdint>
#include <new>
#include <vector>

inline std::vector<uint8_t> PropClip_Make(int32_t frames, float step = 1.0f) {
    anim_test::AnimWriter w;
    w.version = 5;
    w.frames = w.span = uint16_t(frames);
    std::vector<float> x;
    for (int32_t i = 0; i < 4 * int32_t(w.Groups()); ++i)
        x.push_back(step * float(i < frames ? i : frames - 1));
    using anim_test::Const;
    w.joints = {anim_test::Joint{kQoAnimMaskTrans | kQoAnimMaskScale,
                                 {anim_test::Floats(x), Const(14), Const(14), Const(14), Const(14),
                                  Const(14), Const(15), Const(15), Const(15)}}};
    return w.Build();
}

// An animation record at frame 1, stopped, with the given flags and speed.
inline QoSceneTrack PropClip_Record(uint32_t flags = 0, float speed = 0.0f) {
    QoSceneTrack t = {};
    t.mtx.m[0][0] = t.mtx.m[1][1] = t.mtx.m[2][2] = t.mtx.m[3][3] = 1.0f;
    t.time = 1.0f;
    t.rate = speed;
    t.flags = flags;
    return t;
}

// A body carrier that copies itself with a clone of its body, as a physics
// object of a loaded scene does; a copy removes itself and its body when
// told to. Copies live on the heap (not the framework pool), the carrier
// itself wherever the test puts it.
struct PropClip_Carrier : EntityObject {
    Placeable* Duplicate(ObjectCreateArgs*, uint32_t attributeWord) override {
        auto* body = entity && entity->kind == kPholmEntityRigidBody
                         ? static_cast<RigidBody*>(entity)->Clone()
                         : nullptr;
        if (!body)
            return nullptr;
        auto* copy = ::new (::operator new(sizeof(PropClip_Carrier))) PropClip_Carrier;
        copy->special = special;
        copy->entity = body;
        copy->attributes = attributeWord;
        copy->isCopy = true;
        return copy;
    }
    void OnRemoved() override {
        if (!isCopy)
            return;
        auto* body = static_cast<RigidBody*>(entity);
        this->~PropClip_Carrier();
        ::operator delete(static_cast<void*>(this));
        delete body;
    }
    bool isCopy = false;
};
