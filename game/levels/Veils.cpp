/*
 * Reads a level's fader lines into an array at the arena cursor and draws those specials with an
 * alpha of their own. Faders_Load must run first, as the other two functions return at once while
 * world->faders is null. Faders_HideAll turns off the scene's draw of the specials, and
 * Faders_Draw then works out place and alpha from the stored handles. A zero handle means the
 * option was not given.
 */
#include "game/levels/Veils.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qovec.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelStartRelease.h"
#include "game/levels/LevelText.h"
#include "game/maths/gamedraw.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float kFadeNear = 0.5f;  // closer than this: not drawn
constexpr float kFadeFar = 2.0f;   // from here on: opaque

uintptr_t Veils_align4(uintptr_t at) { return (at + 3) & ~uintptr_t(3); }
// The records' own alignment (at least the 4 bytes the list asks for).
uintptr_t Veils_alignRecord(uintptr_t at) {
    // The alignment is a power of two, which the mask on the next line needs.
    constexpr uintptr_t kAlign = alignof(LevelFader) > 4 ? alignof(LevelFader) : 4;
    return (at + kAlign - 1) & ~(kAlign - 1);
}

// The next word of the line looked up as a special of the scene; the handle
// stays zero when the word is missing or names none.
bool Veils_find(QoFPar* r, QoScene* scene, QoHSpecial* out) {
    *out = QoHSpecial{};
    if (!QoFParGetWord(r))
        return false;
    char scratch[256];
    const char* name = QoFParWordText(r, scratch, sizeof scratch);
    // A failed lookup still uses up its word, so the option loop in Faders_Load carries on with
    // the word after it.
    if (!QoSpecialFind(scene, out, name) || !QoSpecialExists(out)) {
        *out = QoHSpecial{};
        return false;
    }
    return true;
}

}  // namespace

void Faders_Load(WorldInfo* world, const char* levelText) {
    if (!world)
        return;
    world->faders = nullptr;
    world->faderCount = 0;
    if (!world->levelScene || !levelText)
        return;
    // A length of 0 or below counts as unknown, and the section limit is used instead.
    const int32_t length = world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("faders", levelText, length);
    if (!r)
        return;
    const uintptr_t first = Veils_alignRecord(world->arenaCursor);
    // Aligning must not carry the cursor past arenaEnd. A cursor already beyond the end stays
    // where it is.
    world->arenaCursor = std::min(first, std::max(world->arenaCursor, world->arenaEnd));
    int32_t count = 0;
    char scratch[256];
    while (QoFParGetLine(r)) {
        if (!QoFParGetWord(r) || QoStrICmp(QoFParWordText(r, scratch, sizeof scratch), "fader"))
            continue;
        const uintptr_t at = first + uintptr_t(count) * sizeof(LevelFader);
        // The order matters: at must be known to lie within the arena before the unsigned
        // subtraction, which would otherwise wrap to a huge size.
        if (at < first || at > world->arenaEnd || world->arenaEnd - at < sizeof(LevelFader))
            break;  // no room for another record
        // Built on the stack first, so a line with an unknown special takes up no slot.
        LevelFader fader{};
        if (!Veils_find(r, world->levelScene, &fader.special))
            continue;
        // Options may come in any order, and unknown words are passed over.
        while (QoFParGetWord(r)) {
            const char* word = QoFParWordText(r, scratch, sizeof scratch);
            if (!QoStrICmp(word, "while_animating"))
                Veils_find(r, world->levelScene, &fader.whileAnimating);
            else if (!QoStrICmp(word, "draw_at"))
                Veils_find(r, world->levelScene, &fader.drawAt);
            else if (!QoStrICmp(word, "fade_up"))
                fader.flags |= kFaderFadeUp;
        }
        new (reinterpret_cast<void*>(at)) LevelFader(fader);
        ++count;
    }
    QoFParClose(r);
    if (count == 0)
        return;
    world->faders = reinterpret_cast<LevelFader*>(first);
    world->faderCount = count;
    // The space is claimed only here, so nothing else may allocate from this arena while the lines
    // are read.
    world->arenaCursor = Veils_align4(first + uintptr_t(count) * sizeof(LevelFader));
}

void Faders_HideAll(WorldInfo* world) {
    if (!world || !world->faders)
        return;
    for (int32_t i = 0; i < world->faderCount; ++i)
        QoSpecialSetVisible(&world->faders[i].special, 0, 0);
}

void Faders_Draw(WorldInfo* world) {
    if (!world || !world->faders)
        return;
    for (int32_t i = 0; i < world->faderCount; ++i) {
        const LevelFader& f = world->faders[i];
        // Place and special are separate: draw_at lends its matrix, but f.special is still what
        // gets drawn.
        const QoMtx* m = QoSpecialGetMtx(QoSpecialExists(&f.drawAt) ? &f.drawAt : &f.special);
        if (!m)
            continue;
        float alpha = 1.0f;
        if (QoSpecialExists(&f.whileAnimating)) {
            const float p = SpecialGetAnimProgress(&f.whileAnimating);
            // At a progress of 0.25 a fade_up special has alpha 0.25 and a plain one 0.75.
            alpha = (f.flags & kFaderFadeUp) ? p : 1.0f - p;
        } else {
            const QoVec& eye = GameCam_Main.eye;
            const QoVec at = {m->m[3][0], m->m[3][1], m->m[3][2]};
            const float d = QoVecDistOnly(&at, &eye);
            // Written as a negated test so that a NaN distance is skipped too. Between the limits
            // alpha is linear: a distance of 1.25 gives 0.75 / 1.5 = 0.5.
            if (!(d >= kFadeNear))
                continue;
            alpha = d < kFadeFar ? (d - kFadeNear) / (kFadeFar - kFadeNear) : 1.0f;
        }
        if (alpha > 0.0f)
            GameDraw.drawFaded(&f.special, m, alpha, nullptr);
    }
}
