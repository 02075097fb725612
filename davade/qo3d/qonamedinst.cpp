/*
 * Finds entries of a scene by name and reads or moves the instances behind them. Lookups walk the
 * scene's tables in order, skip unnamed entries, and compare either whole names or patterns
 * through one shared matcher. Handles and array pointers refer straight into the scene's tables,
 * so they are usable only while those tables stay in place. The calls that move or measure act on
 * the instance in the handle, and do nothing or return 0 when it has none.
 */
#include "davade/qo3d/qonamedinst.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool QoNamedInst_same(char a, char b) { return QoToUpper(a) == QoToUpper(b); }

// Yields null unless the handle has a scene, so callers that test the result may then read
// handle->scene in QoNamedInst_tracksMoves, which does not check it.
QoSceneInstance* QoNamedInst_instance(const QoHSpecial* handle) {
    return handle && handle->scene ? static_cast<QoSceneInstance*>(handle->instance) : nullptr;
}

// The handle of an entry: with an instance table it names the instance too.
QoHSpecial QoNamedInst_handle(QoScene* scene, QoSceneSpecialEntry* entry) {
    // Without an instance table the instance stays null, so QoSpecialSetPos, QoSpecialUpdateBounds
    // and QoSpecialGetReach have no effect or give 0 for such a handle.
    return QoHSpecial{scene, entry, scene->instanceInfo ? entry->instance : nullptr};
}

bool QoNamedInst_tracksMoves(const QoHSpecial* handle) {
    const QoSceneInstanceInfo* info = handle->scene->instanceInfo;
    return info && (info->flags & kQoSceneInfoTrackMoves);
}

void QoNamedInst_updateBounds(QoSceneInstance* instance) {
    const QoMtx& m = instance->matrix;
    const QoVec& c = instance->sphereCentre;
    float scale = 0.0f;
    // The longest of the matrix's first three rows scales the radius, so an uneven scale along the
    // axes still gets a large enough box: row lengths 1, 2, 1 turn radius 3 into 6.
    for (int r = 0; r < 3; ++r)
        scale = std::max(scale, std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] +
                                          m.m[r][2] * m.m[r][2]));
    const float radius = instance->sphereRadius * scale;
    float centre[3];
    // Vectors are rows here: the centre multiplies the matrix from the left and row 3 adds the
    // translation.
    for (int k = 0; k < 3; ++k)
        centre[k] = c.x * m.m[0][k] + c.y * m.m[1][k] + c.z * m.m[2][k] + m.m[3][k];
    instance->boundsMin = QoVec{centre[0] - radius, centre[1] - radius, centre[2] - radius};
    instance->boundsMax = QoVec{centre[0] + radius, centre[1] + radius, centre[2] + radius};
    instance->flags |= kQoInstanceMoved;
}

}  // namespace

// Greedy matching with a single point of return: on a mismatch only the latest star takes one more
// character, and earlier stars keep their runs. For pattern "a*c" and name "abcc" the star opens
// at 1, grows past "b" and the first "c", and the match records offset 1, length 2, name length 4.
int32_t QoNameMatchPattern(const char* pattern, const char* name, QoNameMatch* record) {
    if (!pattern || !name)
        return 1;
    QoNameMatch found = {{-1, -1}, {0, 0}, 0};
    int32_t p = 0, n = 0;
    int32_t star = -1, mark = 0, stars = 0;
    // Ends the span of the star being retried at the name position it reached.
    auto closeStar = [&] {
        // mark is where the text after the star currently starts, so the run ends there. Stars
        // after the second still match but are not recorded.
        if (star >= 0 && stars <= 2)
            found.starLength[stars - 1] = mark - found.starOffset[stars - 1];
    };
    auto openStar = [&] {
        closeStar();
        star = p++;
        mark = n;
        if (stars < 2)
            found.starOffset[stars] = n;
        ++stars;
    };
    while (name[n]) {
        // Tested before the literal comparison, so a '*' in the pattern is a wildcard even where
        // the name itself holds a '*'.
        if (pattern[p] == '*') {
            openStar();
        } else if (pattern[p] && (pattern[p] == '?' || QoNamedInst_same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            // Restarts just after the star, with its run one character longer. This also serves a
            // pattern that ended before the name did.
            p = star + 1;
            n = ++mark;
        } else {
            return 1;
        }
    }
    // Stars left when the name ends match nothing: "door*" on "door" records offset 4, length 0.
    while (pattern[p] == '*')
        openStar();
    if (pattern[p])
        return 1;
    closeStar();
    found.length = n;
    // Written only on success, so a failed attempt leaves the caller's record as it was.
    if (record && record != kQoNameMatchNone)
        *record = found;
    return 0;
}

int32_t QoSpecialFind(QoScene* scene, QoHSpecial* handle, const char* name) {
    if (!handle)
        return 0;
    *handle = QoHSpecial{};
    if (!scene || !name || !scene->specials)
        return 0;
    for (int32_t i = 0; i < scene->specialCount; ++i) {
        QoSceneSpecialEntry* entry = &scene->specials[i];
        if (entry->name && QoStrICmp(entry->name, name) == 0) {
            *handle = QoNamedInst_handle(scene, entry);
            return 1;
        }
    }
    return 0;
}

int32_t QoSpecialFindAll(QoScene* scene, QoHSpecial* handles, QoNameMatch* matches,
                         const char* pattern, int32_t n) {
    if (!scene || !handles || !pattern || n <= 0 || !scene->specials)
        return 0;
    int32_t written = 0;
    for (int32_t i = 0; i < scene->specialCount && written < n; ++i) {
        QoSceneSpecialEntry* entry = &scene->specials[i];
        // Indexed by handles written, not by entry, so matches[k] belongs to handles[k]; a
        // rejected entry leaves the slot for the next one.
        QoNameMatch* record = matches ? &matches[written] : kQoNameMatchNone;
        if (entry->name && QoNameMatchPattern(pattern, entry->name, record) == 0)
            handles[written++] = QoNamedInst_handle(scene, entry);
    }
    return written;
}

const char* QoSpecialGetName(const QoHSpecial* handle) {
    if (!handle)
        return nullptr;
    // An entry takes precedence even if its name is null; the instance's name is used only when
    // there is no entry.
    if (handle->entry)
        return handle->entry->name;
    const QoSceneInstance* instance = static_cast<const QoSceneInstance*>(handle->instance);
    return instance ? instance->name : nullptr;
}

float QoSpecialGetReach(const QoHSpecial* handle) {
    const QoSceneInstance* instance = QoNamedInst_instance(handle);
    if (!instance)
        return 0.0f;
    const QoVec& c = instance->sphereCentre;
    const float square = c.x * c.x + c.y * c.y + c.z * c.z;
    // Measured before the instance's matrix, so its scale is not included: centre (3, 4, 0) with
    // radius 2 gives 7.
    return instance->sphereRadius + (square > 0.0f ? std::sqrt(square) : 0.0f);
}

void QoSpecialSetPos(const QoHSpecial* handle, float x, float y, float z) {
    QoSceneInstance* instance = QoNamedInst_instance(handle);
    if (!instance)
        return;
    instance->matrix.m[3][0] = x;
    instance->matrix.m[3][1] = y;
    instance->matrix.m[3][2] = z;
    // The matrix is already changed in either case; the bounds must come after it because they are
    // derived from the new translation.
    if (QoNamedInst_tracksMoves(handle)) {
        instance->moved = 1;
        QoNamedInst_updateBounds(instance);
    }
}

void QoSpecialUpdateBounds(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoNamedInst_instance(handle);
    if (instance && QoNamedInst_tracksMoves(handle))
        QoNamedInst_updateBounds(instance);
}

int32_t QoSceneArraysWithText(const QoScene* scene, const char* text, QoSceneNamedArray** entries,
                              int32_t n) {
    if (n <= 0 || !scene || !text || !entries || !scene->namedArrays)
        return 0;
    int32_t written = 0;
    for (int32_t i = 0; i < scene->namedArrayCount && written < n; ++i) {
        QoSceneNamedArray* a = &scene->namedArrays[i];
        if (a->name && QoStrIStr(a->name, text))
            entries[written++] = a;
    }
    return written;
}

int32_t QoSceneArraysMatching(const QoScene* scene, const char* pattern,
                              QoSceneNamedArray** entries, int32_t n) {
    if (n <= 0 || !scene || !entries || !scene->namedArrays)
        return 0;
    int32_t written = 0;
    for (int32_t i = 0; i < scene->namedArrayCount && written < n; ++i) {
        QoSceneNamedArray* a = &scene->namedArrays[i];
        // A null pattern is rejected by the matcher itself, so the result is then 0.
        if (a->name && QoNameMatchPattern(pattern, a->name, kQoNameMatchNone) == 0)
            entries[written++] = a;
    }
    return written;
}

QoSceneNamedArray* QoSceneArrayNextMatch(const QoScene* scene, const char* pattern,
                                         const QoSceneNamedArray* previous) {
    if (!scene || !scene->namedArrays)
        return nullptr;
    int32_t i = 0;
    if (previous) {
        // previous must be an element of this scene's table, since its index comes from pointer
        // subtraction. Passing each result back in walks the matches; after the last element the
        // loop does not run and null ends the walk.
        const ptrdiff_t at = previous - scene->namedArrays;
        if (at < 0 || at >= scene->namedArrayCount)
            return nullptr;
        i = int32_t(at) + 1;
    }
    for (; i < scene->namedArrayCount; ++i) {
        QoSceneNamedArray* a = &scene->namedArrays[i];
        if (a->name && QoNameMatchPattern(pattern, a->name, kQoNameMatchNone) == 0)
            return a;
    }
    return nullptr;
}

const QoSceneNamedArray* QoSceneFindCamera(const QoScene* scene, const char* name) {
    if (!scene || !name || !scene->namedArrays)
        return nullptr;
    for (int32_t i = 0; i < scene->namedArrayCount; ++i) {
        const QoSceneNamedArray* a = &scene->namedArrays[i];
        // An array of the right name but another element size, or without data, is passed over and
        // the search goes on to later arrays of that name.
        if (a->name && a->data && a->elementSize == sizeof(QoVec) && QoStrICmp(a->name, name) == 0)
            return a;
    }
    return nullptr;
}

bool QoSceneCameraKey(const QoSceneNamedArray* camera, int32_t i, QoVec* out) {
    if (!camera || !camera->data || !out || i < 0 || i >= camera->count)
        return false;
    // Steps by sizeof(QoVec) without checking elementSize, which QoSceneFindCamera has already
    // matched for the arrays it returns.
    std::memcpy(out, static_cast<const uint8_t*>(camera->data) + size_t(i) * sizeof(QoVec),
                sizeof(QoVec));
    return true;
}
