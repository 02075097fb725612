/*
 * Supplies the default behaviour of placed objects, the scene nodes that act on a target object,
 * and the matrix view of spline knots. Placeable's position calls go through the virtual GetMatrix
 * and SetMatrix, so a subclass that overrides those two gets matching positions. The name and
 * parameter texts are blocks of g_frameworkPool owned by each object.
 */
#include "dovidaz/Editor/Placeable.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Support/Misc/ShortString.h"

namespace {

void Placeable_identity(VuMtx* out) {
    out->Set(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
             0.0f, 1.0f);
}

}  // namespace

Placeable::Placeable(const ObjectCreateArgs* args, uint8_t number)
    : classNumber(number), sceneIndex(int8_t(args ? args->sceneSlot : -1)) {}

Placeable::Placeable(const Placeable& source, const ObjectCreateArgs* args)
    : classNumber(source.classNumber),
      sceneIndex(int8_t(args ? args->sceneSlot : -1)),
      platformMask(source.platformMask),
      attributes(source.attributes),
      extra(source.extra) {
    // The new object's name and params start null, so each text gets its own block and both
    // destructors can free theirs.
    if (source.name)
        ShortString_Set(g_frameworkPool, &name, ShortString_Text(source.name));
    if (source.params)
        ShortString_Set(g_frameworkPool, &params, ShortString_Text(source.params));
}

void Placeable::Destroy(int32_t flags) {
    // Without bit 0 only the destructor runs, and the storage stays with the caller.
    if (flags & 1)
        delete this;
    else
        this->~Placeable();
}

Placeable::~Placeable() {
    ShortString_Free(g_frameworkPool, params);
    ShortString_Free(g_frameworkPool, name);
}

void Placeable::GetMatrix(VuMtx* out) { Placeable_identity(out); }

const char* Placeable::GetName() {
    // An all-ones pointer is what an unnamed object's word may hold too.
    if (!name || reinterpret_cast<uintptr_t>(name) == ~uintptr_t(0))
        return kPlaceableNoName;
    return ShortString_Text(name);
}

void Placeable::SetName(const char* text) { ShortString_Set(g_frameworkPool, &name, text); }

const char* Placeable::GetParams() const { return ShortString_Text(params); }

void Placeable::SetParams(const char* text) {
    ShortString_Set(g_frameworkPool, &params, text && *text ? text : nullptr);
}

void Placeable::GetPosition(VuVec* out) {
    VuMtx m;
    GetMatrix(&m);
    out->Set(m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]);
}

void Placeable::SetPosition(float x, float y, float z) {
    VuMtx m;
    // The matrix is read first so that rotation and scale survive the move. With the base class's
    // empty SetMatrix the position does not change.
    GetMatrix(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    m.m[3][3] = 1.0f;
    SetMatrix(&m);
}

void SceneNode::AddChild(SceneNode* child) {
    children.InsertAfter(child, nullptr);
    child->parent = this;
}

void SceneNode::SetName(const char* text) { QoStrNCpy(nodeName, text ? text : "", kNameSize); }

void SceneNode::GetWorldMatrix(VuMtx* out) {
    // The target's matrix is asked for on each call and not cached, so a moved target shows at
    // once.
    if (target.object)
        target.object->GetMatrix(out);
    else
        Placeable_identity(out);
}

bool SceneNode::GetRefPoint(VuVec* out) {
    if (!target.object)
        return false;
    VuMtx world;
    target.object->GetMatrix(&world);
    *out = *world.GetTranslation();
    return true;
}

void SceneNode::StepAttached(float time) {
    if (!target.object)
        return;
    VuMtx world;
    target.object->GetMatrix(&world);
    // The pose is unchanged; the call exists to pass the time step to the target's SetMatrixEx,
    // with flag 0.
    target.object->SetMatrixEx(&world, time, 0);
}

void SplineKnot::GetMatrix(VuMtx* dest) {
    // pos[3] is not copied: the identity already gives w 1.0, whatever the knot stores there.
    Placeable_identity(dest);
    dest->m[3][0] = pos[0];
    dest->m[3][1] = pos[1];
    dest->m[3][2] = pos[2];
}

void SplineKnot::SetMatrix(const VuMtx* matrix) {
    // Only the translation row is kept, its w included, so any rotation or scale in the matrix is
    // dropped.
    for (int i = 0; i < 4; ++i)
        pos[i] = matrix->m[3][i];
}

void SplineKnot::GetPosition(float dest[4]) const {
    for (int i = 0; i < 4; ++i)
        dest[i] = pos[i];
}

void SplineKnot::SetPosition(const float source[4]) {
    for (int i = 0; i < 4; ++i)
        pos[i] = source[i];
}
