/*
 * Plays keyframed texture swaps and UV offsets on scene materials. An update adds the frame time
 * to each running record, samples the curve of each active channel, and flags the channels and
 * records whose value changed. An apply then writes the flagged values to the materials and clears
 * the flags, so nothing shows on a material until it has run. A second set may drive a set through
 * its records' links; that update must come before the set's own update and apply, because it
 * holds the linked records still until the next apply. Packing is the other way out: it writes the
 * changed channels to a byte buffer instead of to materials.
 */
#include "davade/qo3d/qotexanimset.h"

#include <cmath>
#include <cstring>

#include "davade/anim/qoanim.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"

namespace {

// Head of the doubly linked list of registered sets. The sets carry their own links, so a set must
// stay alive while it is listed.
QoTexAnimSet* s_texAnimHead = nullptr;
float s_texAnimDefaultRate = 1.0f;

bool TexAnimUsable(const QoTexAnimSet* set) { return set && set->version >= 3 && set->records; }

bool TexAnimIsInt(int32_t kind) { return kind >= 1 && kind <= kQoTexAnimKindLastInt; }

int32_t TexAnimKindCount(const QoTexAnimRec* r, int32_t kind) {
    return r->kindCounts && TexAnimIsInt(kind) ? r->kindCounts[kind] : 0;
}

// The texture handle an integer channel selects, or -1 when the list has
// no such entry.
int32_t TexAnimHandle(const QoTexAnimRec* r, const QoTexAnimChannel* c, int32_t base) {
    // The record's texture list is a run of blocks, one per integer channel, and base is where
    // this channel's block begins. The value is clamped into the block: with base 3 and count 2, a
    // value of 7 becomes 1 and picks textures[4]. The sum is taken in 64 bits so that it cannot
    // overflow before the range check.
    int32_t count = TexAnimKindCount(r, c->kind);
    if (count <= 0 || !r->textures)
        return -1;
    int32_t v = int32_t(c->value);
    v = v < 0 ? 0 : (v > count - 1 ? count - 1 : v);
    int64_t at = int64_t(base) + v;
    if (at < 0 || at >= r->textureCount)
        return -1;
    return r->textures[at];
}

void TexAnimWrite(QoMaterial* m, const QoTexAnimChannel* c, int32_t handle) {
    int32_t kind = c->kind;
    if (TexAnimIsInt(kind)) {
        if (handle < 0)
            return;
        // Kind 1 sets both the material's main handle and layer 0, so the two stay equal. Kinds 2
        // to 4 go to layers 1 to 3. Kinds 5 and 10 share animation slot 0, while a kind such as 7
        // goes to slot 2.
        if (kind == 1) {
            m->textureHandle = handle;
            m->shaderAttr.layerTexture[0] = handle;
        } else if (kind <= 4) {
            m->shaderAttr.layerTexture[kind - 1] = handle;
        } else if (kind == 5 || kind == 10) {
            m->animTextures[0] = handle;
        } else {
            m->animTextures[kind - 5] = handle;
        }
        return;
    }
    float f = QoTexAnimChannelFloat(c);
    if (kind >= kQoTexAnimKindOffsetU && kind < kQoTexAnimKindOffsetV)
        m->layerUvOffset[kind - kQoTexAnimKindOffsetU][0] = f;
    else if (kind >= kQoTexAnimKindOffsetV && kind <= kQoTexAnimKindLast)
        m->layerUvOffset[kind - kQoTexAnimKindOffsetV][1] = f;
}

// One record's step (step 2 to 4 of the update); true when a channel changed.
bool TexAnimAdvance(QoTexAnimRec* r, float dt, bool force, bool driven) {
    r->time += dt;
    bool any = false;
    for (int32_t i = 0; i < r->channelCount; ++i) {
        QoTexAnimChannel* c = &r->channels[i];
        // A zero step evaluates no channel, even when forced, and a zero length is skipped because
        // it would be a divisor below.
        if ((!c->active && !force) || c->length == 0 || dt == 0.0f)
            continue;
        float len = float(c->length);
        float t = r->time - float(c->start);
        // Before its start, a wrapping channel counts back from its end: with length 30 and t at
        // -40, the remainder is -10 and t becomes 20. A looping channel past its end keeps the
        // remainder, so 70 becomes 10.
        if ((c->flags & kQoTexAnimWrapStart) && t < 0.0f)
            t = len + (t - len * std::trunc(t / len));
        else if ((c->flags & kQoTexAnimLoop) && t >= len)
            t = t - len * std::trunc(t / len);
        if (t < 0.0f)
            t = 0.0f;
        if (t >= len) {
            t = len;
            // A channel that reaches its end is still sampled once at its full length, then goes
            // idle. Driven channels stay active.
            if (!driven)
                c->active = 0;
        }
        float f = QoAnimEvalChannel(r->curves, t, 0, i);
        uint32_t v;
        if (c->kind >= kQoTexAnimKindOffsetU) {
            // UV offsets are stored as raw float bits in the integer field, so the change test
            // below compares bit patterns. QoTexAnimChannelFloat turns them back.
            std::memcpy(&v, &f, 4);
        } else {
            // Converting an out-of-range float to int32_t is undefined, so the value is held to
            // the largest float below 2^31 and its negative. NaN passes both comparisons unchanged
            // and is caught by the self-comparison, which yields 0.
            float clamped = f > 2147483520.0f ? 2147483520.0f : (f < -2147483520.0f ? -2147483520.0f : f);
            v = uint32_t(int32_t(clamped == clamped ? clamped : 0.0f));
        }
        if (v != c->value || force) {
            c->value = v;
            c->changed = 1;
            any = true;
        }
    }
    return any;
}

}  // namespace

float QoTexAnimChannelFloat(const QoTexAnimChannel* c) {
    float f;
    std::memcpy(&f, &c->value, 4);
    return f;
}

// Puts a set at the head of the list once; a repeated call only replaces the material table, and a
// null table keeps the current one. Sets below version 3 are returned unlinked.
QoTexAnimSet* QoTexAnimSetRegister(QoTexAnimSet* set, QoMaterial** materials,
                                   int32_t materialCount) {
    if (!set || set->version < 3)
        return set;
    if (!set->registered) {
        set->prev = nullptr;
        set->next = s_texAnimHead;
        if (s_texAnimHead)
            s_texAnimHead->prev = set;
        s_texAnimHead = set;
        set->registered = 1;
    }
    if (materials) {
        set->materials = materials;
        set->materialCount = materialCount;
    }
    return set;
}

void QoTexAnimSetUpdate(QoTexAnimSet* set, QoTexAnimSet* driver, float dt, int32_t force) {
    if (!TexAnimUsable(set))
        return;
    if (driver) {
        if (!TexAnimUsable(driver))
            return;
        for (int32_t i = 0; i < driver->recordCount; ++i) {
            QoTexAnimRec* r = &driver->records[i];
            bool any = TexAnimAdvance(r, dt, force != 0, true);
            if (QoTexAnimRec* linked = r->link) {
                // Holds the linked record back from its own set's update, so the driver's values
                // are not mixed with its own. The next apply lifts the hold.
                linked->stopped = 1;
                if (any) {
                    linked->source = r;
                    linked->dirty = 1;
                } else {
                    linked->dirty = 0;
                }
            }
        }
        return;
    }
    for (int32_t i = 0; i < set->recordCount; ++i) {
        QoTexAnimRec* r = &set->records[i];
        if (r->stopped)
            continue;
        if (TexAnimAdvance(r, dt, false, false))
            r->dirty = 1;
    }
}

void QoTexAnimSetApply(QoTexAnimSet* set) {
    if (!TexAnimUsable(set) || set->recordCount == 0 || !set->materials)
        return;
    for (int32_t i = 0; i < set->recordCount; ++i) {
        QoTexAnimRec* r = &set->records[i];
        r->stopped = 0;
        if (!r->dirty)
            continue;
        r->dirty = 0;
        // A driven record takes its channels from the driver's record but writes to its own
        // materials. The source is used for one apply only.
        const QoTexAnimRec* src = r->source ? r->source : r;
        r->source = nullptr;
        int32_t base = 0;
        for (int32_t c = 0; c < src->channelCount; ++c) {
            QoTexAnimChannel* ch = &src->channels[c];
            int32_t owned = TexAnimKindCount(src, ch->kind);
            if (ch->changed) {
                ch->changed = 0;
                int32_t handle = TexAnimIsInt(ch->kind) ? TexAnimHandle(src, ch, base) : 0;
                // A record names at most four materials, and the first negative index ends the
                // list.
                for (int32_t m = 0; m < 4 && r->materials[m] >= 0; ++m) {
                    int32_t index = r->materials[m];
                    if (index < set->materialCount && set->materials[index])
                        TexAnimWrite(set->materials[index], ch, handle);
                }
            }
            // The base moves on for unchanged channels too, otherwise later channels would read
            // from the wrong block.
            base += owned;
        }
    }
}

void QoTexAnimApplyAll() {
    for (QoTexAnimSet* s = s_texAnimHead; s; s = s->next)
        QoTexAnimSetApply(s);
}

// A record index of 0 or more selects that record alone and id is ignored; an index past the end
// does nothing. With a negative index, id selects the matching records, and -2 selects all of
// them. Time is rewound only when switching on with restart set.
void QoTexAnimSetEnable(QoTexAnimSet* set, int32_t on, int32_t id, int32_t record,
                        int32_t restart) {
    if (!TexAnimUsable(set))
        return;
    auto enable = [&](QoTexAnimRec* r) {
        for (int32_t c = 0; c < r->channelCount; ++c)
            r->channels[c].active = uint8_t(on);
        if (on && restart)
            r->time = 0.0f;
    };
    if (record >= 0) {
        if (record < set->recordCount)
            enable(&set->records[record]);
        return;
    }
    for (int32_t i = 0; i < set->recordCount; ++i)
        if (id == -2 || set->records[i].id == id)
            enable(&set->records[i]);
}

void SceneTexAnim_Start(QoScene* scene, int32_t id, int32_t record) {
    if (scene)
        QoTexAnimSetEnable(scene->texAnimSet, 1, id, record, 1);
}

void SceneTexAnim_Stop(QoScene* scene, int32_t id, int32_t record) {
    if (!scene)
        return;
    // Back to the start (a restart), then still.
    QoTexAnimSetEnable(scene->texAnimSet, 1, id, record, 1);
    QoTexAnimSetEnable(scene->texAnimSet, 0, id, record, 0);
}

void SceneTexAnim_Pause(QoScene* scene, int32_t id, int32_t record) {
    if (scene)
        QoTexAnimSetEnable(scene->texAnimSet, 0, id, record, 0);
}

// Leaves the record's time as it is, where a start sets it back to zero.
void SceneTexAnim_UnPause(QoScene* scene, int32_t id, int32_t record) {
    if (scene)
        QoTexAnimSetEnable(scene->texAnimSet, 1, id, record, 0);
}

int32_t QoTexAnimSetFindById(const QoTexAnimSet* set, int32_t id, int32_t* out, int32_t capacity) {
    if (!TexAnimUsable(set))
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < set->recordCount && n < capacity; ++i)
        if (set->records[i].id == id)
            out[n++] = i;
    return n;
}

// Fills out with record ids or indices, grouped by the special's materials in order. The inner
// break lists a record once per material, so a record that uses two different materials of the
// special appears twice.
int32_t QoTexAnimSetFindForSpecial(const QoScene* scene, const QoHSpecial* special, int32_t* out,
                                   int32_t ids, int32_t capacity) {
    const QoTexAnimSet* set = scene ? scene->texAnimSet : nullptr;
    if (!TexAnimUsable(set) || !out)
        return 0;
    int32_t n = 0;
    const int32_t materials = QoSpecialMtlCount(special);
    for (int32_t m = 0; m < materials; ++m) {
        const int32_t material = QoSpecialMtlIndex(special, m);
        for (int32_t i = 0; i < set->recordCount; ++i) {
            const QoTexAnimRec& r = set->records[i];
            for (int32_t j = 0; j < 4 && r.materials[j] >= 0; ++j) {
                if (r.materials[j] != material)
                    continue;
                if (n >= capacity)
                    return n;
                out[n++] = ids ? r.id : i;
                break;
            }
        }
    }
    return n;
}

void QoTexAnimSetDefaultRate(float rate) { s_texAnimDefaultRate = rate; }

// A scene's own rate counts only above version 5 and when it is not zero; otherwise the default
// applies. No scene gives 0.
float QoSceneGetTexAnimRate(const QoScene* scene) {
    if (!scene)
        return 0.0f;
    return scene->version > 5 && scene->animRate != 0.0f ? scene->animRate : s_texAnimDefaultRate;
}

int32_t QoTexAnimSetPack(QoScene* scene, QoTexAnimSet* set, float dt, uint8_t** cursor,
                         uint8_t* end) {
    if (!TexAnimUsable(set) || !cursor || !*cursor)
        return 0;
    QoTexAnimSetUpdate(set, nullptr, dt, 0);
    const QoTexAnimSet* own = scene ? scene->texAnimSet : nullptr;
    if (!TexAnimUsable(own))
        return 0;
    int32_t packed = 0;
    for (int32_t i = 0; i < set->recordCount; ++i) {
        const QoTexAnimRec* r = &set->records[i];
        const QoTexAnimRec* match = nullptr;
        // Records are paired by key, and the material indices written are those of the scene's own
        // record. A record without a partner is skipped.
        for (int32_t j = 0; j < own->recordCount && !match; ++j)
            if (own->records[j].key == r->key)
                match = &own->records[j];
        int32_t nf = 0, ni = 0;
        for (int32_t c = 0; c < r->channelCount; ++c)
            if (r->channels[c].changed)
                (TexAnimIsInt(r->channels[c].kind) ? ni : nf) += 1;
        if (!match || (nf == 0 && ni == 0) || nf > 255 || ni > 255)
            continue;
        // Eight bytes of material indices, two counts, one kind byte per channel, four bytes per
        // float and two per handle. One float and two integer channels need 10 + 3 + 4 + 4 = 21
        // bytes.
        size_t need = 8 + 2 + size_t(nf + ni) + size_t(nf) * 4 + size_t(ni) * 2;
        uint8_t* p = *cursor;
        // Stops at the first record that does not fit. The caller's cursor moves only after a
        // whole record, so it never points into a partial one.
        if (size_t(end - p) < need)
            break;
        std::memcpy(p, match->materials, 8);
        p[8] = uint8_t(nf);
        p[9] = uint8_t(ni);
        p += 10;
        // Float kinds come first and integer kinds second, matching the order of the values that
        // follow, so a reader can pair them by position.
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t c = 0; c < r->channelCount; ++c)
                if (r->channels[c].changed && TexAnimIsInt(r->channels[c].kind) == (pass == 1))
                    *p++ = uint8_t(r->channels[c].kind);
        for (int32_t c = 0; c < r->channelCount; ++c)
            if (r->channels[c].changed && !TexAnimIsInt(r->channels[c].kind)) {
                std::memcpy(p, &r->channels[c].value, 4);
                p += 4;
            }
        int32_t base = 0;
        for (int32_t c = 0; c < r->channelCount; ++c) {
            const QoTexAnimChannel* ch = &r->channels[c];
            if (ch->changed && TexAnimIsInt(ch->kind)) {
                int32_t h = TexAnimHandle(r, ch, base);
                // A channel without a valid texture is packed as handle 0, which keeps the values
                // in step with the kinds.
                int16_t h16 = int16_t(h < 0 ? 0 : h);
                std::memcpy(p, &h16, 2);
                p += 2;
            }
            base += TexAnimKindCount(r, ch->kind);
        }
        *cursor = p;
        ++packed;
    }
    return packed;
}

// Only the list head and the default rate go back; the sets themselves are not touched.
void QoTexAnimResetForTests() {
    s_texAnimHead = nullptr;
    s_texAnimDefaultRate = 1.0f;
}
