// A cutscene's text file: one keyword a line, read through the keyword
// table below. Subtitles and map overlays are collected while the file is
// read and laid down afterwards as one run of each kind, so a file that
// mixes their lines still gives two separate arrays.
#include "game/cutscenes/CutsceneFile.h"

#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/Sound/LevelMusic.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/CharLists.h"

#include <cmath>
#include <cstring>
#include <vector>

// The alignment and x that a subtitle line starts from. They are read when the line is parsed, so
// a change affects only files parsed afterwards, and the line's own align, pos or x words override
// them.
constinit uint8_t CutsceneFile_DefaultAlign = 0;
constinit float CutsceneFile_DefaultX = 0.0f;

namespace {

// What one parse works on.
struct CutsceneFileParse {
    CutsceneRecord* record;
    WorldInfo* world;
    // Staging space for one parse. These arrays go away when CutsceneFile_Parse returns, so what
    // they hold must be copied into the arena before then.
    CutsceneActorObject actorObjects[kCutsceneActorObjectsMax];
    GizmoBase* gizmos[kCutsceneHiddenMax];
    ZuboSpecial* specials[kCutsceneHiddenMax];
    int32_t actorObjectCount, gizmoCount, specialCount;
    std::vector<CutsceneSubtitle> subtitles;
    std::vector<CutsceneMapOverlay> overlays;
};

// Keyword handlers receive their argument as an untyped pointer. The cast holds because
// CutsceneFile_Parse passes its own CutsceneFileParse to the interpreter, so any other caller of
// the keyword table must pass the same type.
CutsceneFileParse* P(void* argument) { return static_cast<CutsceneFileParse*>(argument); }
CutsceneRecord* R(void* argument) { return P(argument)->record; }

bool CutsceneFile_word(QoFPar* r, char* out, int32_t cap) { return QoFParCopyWord(r, out, cap); }

void CutsceneFile_setFlag(void* a, uint32_t bit) { R(a)->flags |= bit; }

// "on" sets the bit, "off" clears it; other words leave it. True for "off".
bool CutsceneFile_onOff(QoFPar* r, void* a, uint32_t bit) {
    char w[16];
    if (!CutsceneFile_word(r, w, sizeof w))
        return false;
    if (QoStrICmp(w, "on") == 0)
        R(a)->flags |= bit;
    else if (QoStrICmp(w, "off") == 0) {
        R(a)->flags &= ~bit;
        // Only "off" reports true, which lets CutsceneFile_drawGizmoSys tie a second effect to it.
        // A missing or unknown word reports false, just as "on" does.
        return true;
    }
    return false;
}

// An optional number: the default when the line has no more words.
float CutsceneFile_optionalFloat(QoFPar* r, float fallback) {
    char w[64];
    if (!CutsceneFile_word(r, w, sizeof w))
        return fallback;
    // The word was read only to learn whether the line has one. It goes back so that
    // QoFParGetFloat can read it as the number: "fade_in_at_start 1.5" gives 1.5, while the bare
    // keyword gives the fallback 0.6.
    QoFParUngetWord(r);
    return QoFParGetFloat(r);
}

void CutsceneFile_fpsec(QoFPar* r, void* a) { R(a)->fpsec = QoFParGetFloat(r); }
void CutsceneFile_noFog(QoFPar*, void* a) { CutsceneFile_setFlag(a, CutsceneFlag::NoFog); }
void CutsceneFile_drawWorld(QoFPar* r, void* a) {
    CutsceneFile_onOff(r, a, CutsceneFlag::DrawWorld);
}
void CutsceneFile_inGame(QoFPar*, void* a) {
    // Lines take effect in file order, so a "draw_world on" after in_game sets DrawWorld again,
    // while one before it is undone here.
    R(a)->flags &= ~(CutsceneFlag::TakesOver | CutsceneFlag::DrawWorld);
    R(a)->flags |= CutsceneFlag::InGame;
}
void CutsceneFile_blobAlpha(QoFPar* r, void* a) {
    const int32_t v = QoFParGetInt(r);
    // Limited to 0..254, so 300 is stored as 254 and -5 as 0. The 255 set by CutsceneRecord_Init
    // therefore remains only when no such line was read.
    R(a)->blobShadowAlpha = uint8_t(v < 0 ? 0 : v > 254 ? 254 : v);
}
void CutsceneFile_blobNear(QoFPar* r, void* a) {
    R(a)->blobShadowFadeNear = uint8_t(QoFParGetInt(r));
}
void CutsceneFile_blobFar(QoFPar* r, void* a) {
    R(a)->blobShadowFadeFar = uint8_t(QoFParGetInt(r));
}
void CutsceneFile_reflectRange(QoFPar* r, void* a) {
    R(a)->reflectRange = uint8_t(QoFParGetInt(r));
}
void CutsceneFile_renderGroup(QoFPar* r, void* a) { R(a)->renderGroup = uint8_t(QoFParGetInt(r)); }
void CutsceneFile_debPage(QoFPar* r, void* a) {
    char w[32];
    if (!CutsceneFile_word(r, w, sizeof w))
        return;
    // Any word other than "level" clears the flag, but a line without a word leaves it as it was.
    if (QoStrICmp(w, "level") == 0)
        R(a)->flags |= CutsceneFlag::DebugPageLevel;
    else
        R(a)->flags &= ~CutsceneFlag::DebugPageLevel;
}
void CutsceneFile_stopDebris(QoFPar* r, void* a) { R(a)->stopDebrisFrame = QoFParGetFloat(r); }
void CutsceneFile_snapOut(QoFPar*, void* a) { CutsceneFile_setFlag(a, CutsceneFlag::SnapOut); }
void CutsceneFile_fadeIn(QoFPar* r, void* a) {
    R(a)->fadeInAtStart = CutsceneFile_optionalFloat(r, 0.6f);
}
void CutsceneFile_fadeOut(QoFPar* r, void* a) {
    R(a)->fadeOutAtEnd = CutsceneFile_optionalFloat(r, 0.6f);
}
void CutsceneFile_wipeOut(QoFPar*, void* a) { CutsceneFile_setFlag(a, CutsceneFlag::WipeOut); }
void CutsceneFile_newMode(QoFPar*, void* a) { CutsceneFile_setFlag(a, CutsceneFlag::NewMode); }
void CutsceneFile_camOnly(QoFPar*, void* a) { CutsceneFile_setFlag(a, CutsceneFlag::CameraOnly); }
void CutsceneFile_replacePlayers(QoFPar*, void* a) {
    CutsceneFile_setFlag(a, CutsceneFlag::ReplacePlayers);
}
// The three burnout keywords raise one shared flag. A file that gives only one of them still sets
// it, and the other two values stay as CutsceneRecord_Init left them.
void CutsceneFile_burnThreshold(QoFPar* r, void* a) {
    R(a)->burnoutThreshold = QoFParGetFloat(r);
    CutsceneFile_setFlag(a, CutsceneFlag::BurnoutSet);
}
void CutsceneFile_burnIntensity(QoFPar* r, void* a) {
    R(a)->burnoutIntensity = QoFParGetFloat(r);
    CutsceneFile_setFlag(a, CutsceneFlag::BurnoutSet);
}
void CutsceneFile_burnFlare(QoFPar* r, void* a) {
    R(a)->burnoutFlare = QoFParGetFloat(r);
    CutsceneFile_setFlag(a, CutsceneFlag::BurnoutSet);
}
void CutsceneFile_looping(QoFPar*, void* a) { CutsceneFile_setFlag(a, CutsceneFlag::Looping); }
void CutsceneFile_startCam(QoFPar*, void* a) { CutsceneFile_setFlag(a, CutsceneFlag::StartCam); }
void CutsceneFile_superWide(QoFPar*, void* a) {
    CutsceneFile_setFlag(a, CutsceneFlag::SuperWidescreen);
}
// A word shorter than the field replaces it; a longer one is ignored.
void CutsceneFile_boundedWord(QoFPar* r, char* field, size_t size) {
    // The length test is strict because the terminator is copied too: a 16-byte field takes at
    // most 15 characters. The word is dropped whole rather than cut, so an earlier value, such as
    // the door from the config entry, survives.
    char w[kQoFParWordBytes];
    if (CutsceneFile_word(r, w, sizeof w) && std::strlen(w) < size)
        std::memcpy(field, w, std::strlen(w) + 1);
}
void CutsceneFile_door(QoFPar* r, void* a) {
    CutsceneFile_boundedWord(r, R(a)->door, sizeof R(a)->door);
}
void CutsceneFile_sfx(QoFPar* r, void* a) {
    char w[kCutsceneNameSize];
    if (CutsceneFile_word(r, w, sizeof w))
        R(a)->musicTrack = Music_FindTrack(1, w);
}
// Takes the first sound slot whose id is still -1, the mark CutsceneRecord_Init gives them all.
// The line is ignored without a sound interface, for an unknown sample or when every slot is
// taken. Options follow the sample name in any order.
void CutsceneFile_playSfx(QoFPar* r, void* a) {
    char w[kCutsceneNameSize];
    if (!CutsceneFile_word(r, w, sizeof w) || !g_soundInterface)
        return;
    const int32_t id = g_soundInterface->FindSample(w);
    if (id < 0)
        return;
    CutsceneSound* slot = nullptr;
    for (CutsceneSound& s : R(a)->sounds)
        if (s.id == -1) {
            slot = &s;
            break;
        }
    if (!slot)
        return;
    slot->id = int16_t(id);
    slot->flags &= ~1u;
    while (CutsceneFile_word(r, w, sizeof w)) {
        if (QoStrICmp(w, "frame") == 0) {
            const float f = QoFParGetFloat(r);
            // Frames start at 1, so a smaller number, or none that reads as one, is raised to 1.
            slot->frame = f < 1.0f ? 1.0f : f;
        } else if (QoStrICmp(w, "pos") == 0) {
            float* xyz[3] = {&slot->x, &slot->y, &slot->z};
            int32_t got = 0;
            for (; got < 3; ++got) {
                const float v = QoFParGetFloat(r);
                if (v == 0.0f)
                    break;
                *xyz[got] = v;
            }
            // Bit 0 marks the sound as having a position, and is set only after three nonzero
            // numbers. A zero ends the loop early, so readers should test the bit before using x,
            // y and z.
            if (got == 3)
                slot->flags |= 1u;
        }
    }
}
void CutsceneFile_lsvScale(QoFPar* r, void* a) {
    const float v = QoFParGetFloat(r);
    R(a)->lsvScale = v < 0.0f ? 0.0f : v;
}
void CutsceneFile_gotoLevel(QoFPar* r, void* a) { Cutscene_SetLevelByName(r, &R(a)->gotoLevel); }
void CutsceneFile_skipToLevel(QoFPar* r, void* a) {
    Cutscene_SetLevelByName(r, &R(a)->skipToLevel);
}
void CutsceneFile_skipDoor(QoFPar* r, void* a) {
    CutsceneFile_boundedWord(r, R(a)->skipToLevelDoor, sizeof R(a)->skipToLevelDoor);
}
// Naming a following cutscene also holds the audio, as hold_audio would by itself. A name too long
// for the field is ignored and leaves both untouched, and repeating the stored name in any letter
// case changes nothing.
void CutsceneFile_nextCutScene(QoFPar* r, void* a) {
    char w[kQoFParWordBytes];
    CutsceneRecord* rec = R(a);
    if (!CutsceneFile_word(r, w, sizeof w) || std::strlen(w) >= sizeof rec->nextCutScene ||
        QoStrICmp(w, rec->nextCutScene) == 0)
        return;
    std::memcpy(rec->nextCutScene, w, std::strlen(w) + 1);
    rec->holdAudio = 1;
}
void CutsceneFile_holdAudio(QoFPar*, void* a) { R(a)->holdAudio = 1; }
void CutsceneFile_levelIntro(QoFPar*, void* a) {
    CutsceneFile_setFlag(a, CutsceneFlag::LevelIntro);
}
void CutsceneFile_partOfSequence(QoFPar*, void* a) {
    CutsceneFile_setFlag(a, CutsceneFlag::PartOfSequence);
}
void CutsceneFile_introIfInSequence(QoFPar*, void* a) {
    CutsceneFile_setFlag(a, CutsceneFlag::LevelIntroIfInSequence);
}
void CutsceneFile_texAnim(QoFPar* r, void* a) {
    CutsceneRecord* rec = R(a);
    if (rec->texAnimCount >= kCutsceneTexAnims)
        return;
    // The slot is filled in place but counted only once both the id and a frame of at least 1 are
    // in. A rejected line can leave values behind in the uncounted slot, where the next tex_anim
    // line overwrites them, so readers must go by texAnimCount.
    CutsceneTexAnim& t = rec->texAnims[rec->texAnimCount];
    t.id = QoFParGetInt(r);
    if (t.id == -1)
        return;
    t.frame = QoFParGetFloat(r);
    if (t.frame >= 1.0f)
        ++rec->texAnimCount;
}
// Screen and fog fades share one list and one limit, told apart by the kind stored beside each
// row: 0 for screen, 1 for fog. A negative number among the four abandons the line before the
// count moves, so the next fade line reuses the row.
void CutsceneFile_fade(QoFPar* r, void* a, uint8_t kind) {
    CutsceneRecord* rec = R(a);
    if (rec->fadeCount >= kCutsceneFades)
        return;
    float* f = rec->fades[rec->fadeCount];
    for (int32_t i = 0; i < 4; ++i) {
        f[i] = QoFParGetFloat(r);
        if (f[i] < 0.0f)
            return;
    }
    rec->fadeKinds[rec->fadeCount++] = kind;
}
void CutsceneFile_fadeScreen(QoFPar* r, void* a) { CutsceneFile_fade(r, a, 0); }
void CutsceneFile_fadeFog(QoFPar* r, void* a) { CutsceneFile_fade(r, a, 1); }

// Clamps before the cast, because converting a float outside the range of uint8_t is undefined in
// C++. A colour of 0.5 at scale 255 gives 127.5 and is stored as 127; an alpha of 1.0 at scale 128
// gives 128, and one of 2.0 gives 256 and is held at 255.
uint8_t CutsceneFile_colour(float v, float scale) {
    const float c = v * scale;
    return uint8_t(c < 0.0f ? 0.0f : c > 255.0f ? 255.0f : c);
}

// Builds one subtitle from defaults and then from the words on its line, which may come in any
// order. A repeated word overrides the earlier one and an unknown word is skipped. The result is
// staged in the parse and reaches the record only when CutsceneFile_Parse lays the run down.
void CutsceneFile_subtitle(QoFPar* r, void* a) {
    CutsceneSubtitle s = {};
    s.textId = -1;
    s.text = g_zuboapiText.GetText(0);
    // The same colour that "colour 1 1 1 1" would give, since alpha is scaled to 128 and not to
    // 255.
    s.r = s.g = s.b = 255;
    s.a = 128;
    s.align = CutsceneFile_DefaultAlign;
    s.x = CutsceneFile_DefaultX;
    s.y = -0.5f;
    s.xScale = s.yScale = 1.0f;
    s.fitWidth = 1.7f;
    bool hasText = false;
    char w[kCutsceneNameSize];
    // The values are bits that combine: 1 top, 2 left, 4 bottom, 8 right, with 0 for centre. So
    // top_left is 1 + 2 = 3 and bottom_right is 4 + 8 = 12.
    static constexpr struct {
        const char* word;
        uint8_t value;
    } kAligns[] = {{"centre", 0},      {"top", 1},           {"top_right", 9},
                   {"right", 8},       {"bottom_right", 12}, {"bottom", 4},
                   {"bottom_left", 6}, {"left", 2},          {"top_left", 3}};
    while (CutsceneFile_word(r, w, sizeof w)) {
        if (QoStrICmp(w, "text_id") == 0) {
            s.textId = int16_t(QoFParGetInt(r));
        } else if (QoStrICmp(w, "text_char") == 0 || QoStrICmp(w, "text") == 0) {
            char label[kCutsceneNameSize];
            if (CutsceneFile_word(r, label, sizeof label)) {
                const char* text = static_cast<const char*>(QoTextTableFind(label));
                if (text == g_zuboapiText.GetText(6))
                    text = g_zuboapiText.GetText(2);
                s.text = text;
                // The last label on the line decides. One that is not found gives null and clears
                // hasText, even if an earlier label had succeeded, so the subtitle is dropped
                // below.
                hasText = text != nullptr;
            }
        } else if (QoStrICmp(w, "colour") == 0) {
            s.r = CutsceneFile_colour(QoFParGetFloat(r), 255.0f);
            s.g = CutsceneFile_colour(QoFParGetFloat(r), 255.0f);
            s.b = CutsceneFile_colour(QoFParGetFloat(r), 255.0f);
            s.a = CutsceneFile_colour(QoFParGetFloat(r), 128.0f);
        } else if (QoStrICmp(w, "r") == 0) {
            s.r = CutsceneFile_colour(QoFParGetFloat(r), 255.0f);
        } else if (QoStrICmp(w, "g") == 0) {
            s.g = CutsceneFile_colour(QoFParGetFloat(r), 255.0f);
        } else if (QoStrICmp(w, "b") == 0) {
            s.b = CutsceneFile_colour(QoFParGetFloat(r), 255.0f);
        } else if (QoStrICmp(w, "a") == 0) {
            s.a = CutsceneFile_colour(QoFParGetFloat(r), 128.0f);
        } else if (QoStrICmp(w, "align") == 0) {
            char how[32];
            if (CutsceneFile_word(r, how, sizeof how))
                for (const auto& al : kAligns)
                    if (QoStrICmp(how, al.word) == 0)
                        s.align = al.value;
        } else if (QoStrICmp(w, "start_time") == 0) {
            // The sign is discarded for times, the fade time and the fit width, so a start_time of
            // -2 is read as 2.
            s.start = std::fabs(QoFParGetFloat(r));
        } else if (QoStrICmp(w, "end_time") == 0) {
            s.end = std::fabs(QoFParGetFloat(r));
        } else if (QoStrICmp(w, "pos") == 0) {
            s.x = QoFParGetFloat(r);
            s.y = QoFParGetFloat(r);
        } else if (QoStrICmp(w, "x") == 0) {
            s.x = QoFParGetFloat(r);
        } else if (QoStrICmp(w, "y") == 0) {
            s.y = QoFParGetFloat(r);
        } else if (QoStrICmp(w, "scale") == 0) {
            s.xScale = s.yScale = QoFParGetFloat(r);
        } else if (QoStrICmp(w, "x_scale") == 0) {
            s.xScale = QoFParGetFloat(r);
        } else if (QoStrICmp(w, "y_scale") == 0) {
            s.yScale = QoFParGetFloat(r);
        } else if (QoStrICmp(w, "fit_width") == 0) {
            s.fitWidth = std::fabs(QoFParGetFloat(r));
        } else if (QoStrICmp(w, "fade_time") == 0) {
            s.fadeTime = std::fabs(QoFParGetFloat(r));
        }
    }
    // Only a label found through text or text_char counts as text, so a line with just a text_id
    // is dropped. Start and end both begin at 0, which makes an end_time necessary, and the
    // negated test also turns away NaN. The limit matches the 16-bit subtitleCount: 65535 fits,
    // 65536 would wrap to 0.
    if (!hasText || !(s.start < s.end) || P(a)->subtitles.size() >= 0xFFFF)
        return;
    // The fade in and the fade out must both fit within the showing time, or there is no fade at
    // all. Shown from 1 to 2 seconds, a fade of 0.5 is kept, as 1 is not below 1.0, while 0.6
    // needs 1.2 and becomes 0.
    if (s.fadeTime > 0.0f && s.end - s.start < 2.0f * s.fadeTime)
        s.fadeTime = 0.0f;
    P(a)->subtitles.push_back(s);
}

void CutsceneFile_mapOverlay(QoFPar* r, void* a) {
    // These defaults fail the checks below on purpose of being filled in: both locations, an end
    // time and a max_alpha above 0 have to come from the line, while start_time and fade_time may
    // be left out.
    CutsceneMapOverlay m = {0.0f, 0.0f, -1, -1, 0.0f, 0.0f};
    char w[kCutsceneNameSize];
    while (CutsceneFile_word(r, w, sizeof w)) {
        if (QoStrICmp(w, "start_location") == 0)
            m.startLocation = QoFParGetInt(r);
        else if (QoStrICmp(w, "end_location") == 0)
            m.endLocation = QoFParGetInt(r);
        else if (QoStrICmp(w, "start_time") == 0)
            m.start = std::fabs(QoFParGetFloat(r));
        else if (QoStrICmp(w, "end_time") == 0)
            m.end = std::fabs(QoFParGetFloat(r));
        else if (QoStrICmp(w, "fade_time") == 0)
            m.fadeTime = std::fabs(QoFParGetFloat(r));
        else if (QoStrICmp(w, "max_alpha") == 0)
            m.maxAlpha = std::fabs(QoFParGetFloat(r));
    }
    // Written as negated comparisons so that a NaN fails them as well. The size limit keeps the
    // count within the record's 16-bit mapOverlayCount.
    if (!(m.start < m.end) || !(m.fadeTime >= 0.0f) || !(m.maxAlpha > 0.0f) ||
        m.startLocation < 0 || m.endLocation < 0 || P(a)->overlays.size() >= 0xFFFF)
        return;
    // The same rule as for subtitles: an overlay from 0 to 3 keeps a fade of 1.5 but loses one of
    // 2, which would need 4 seconds.
    if (m.end - m.start < 2.0f * m.fadeTime)
        m.fadeTime = 0.0f;
    P(a)->overlays.push_back(m);
}

void CutsceneFile_playOnce(QoFPar*, void* a) { R(a)->flags2 |= CutsceneFlag2::PlayOnce; }
void CutsceneFile_nextInPlayable(QoFPar*, void* a) {
    R(a)->flags2 |= CutsceneFlag2::NextInPlayableLevel;
}
void CutsceneFile_playerObj(QoFPar* r, void* a) {
    CutsceneFileParse* p = P(a);
    char w[kCutsceneNameSize];
    if (p->actorObjectCount >= kCutsceneActorObjectsMax || !CutsceneFile_word(r, w, sizeof w))
        return;
    // The name is looked up in the world's level scene, so without a world, a scene or a match the
    // line is dropped and no slot is used. The scene must therefore be in place before the file is
    // parsed.
    QoScene* scene = p->world ? p->world->levelScene : nullptr;
    QoHSpecial handle = {};
    if (!scene || !QoSpecialFind(scene, &handle, w))
        return;
    CutsceneActorObject& o = p->actorObjects[p->actorObjectCount];
    o.handle = handle;
    o.flags = 0;
    while (CutsceneFile_word(r, w, sizeof w)) {
        // Bits 1 and 2 exclude each other and the last word wins: "on off" ends with only bit 2.
        // With neither word both stay clear, which is a third state. The end_anim spellings add
        // bit 4 independently.
        if (QoStrICmp(w, "on") == 0)
            o.flags = uint8_t((o.flags | 1u) & ~2u);
        else if (QoStrICmp(w, "off") == 0)
            o.flags = uint8_t((o.flags | 2u) & ~1u);
        else if (QoStrICmp(w, "end_anim") == 0 || QoStrICmp(w, "endanim") == 0 ||
                 QoStrICmp(w, "anim_end") == 0 || QoStrICmp(w, "animend") == 0)
            o.flags |= 4u;
    }
    ++p->actorObjectCount;
}
void CutsceneFile_hideSpecial(QoFPar* r, void* a) {
    CutsceneFileParse* p = P(a);
    char w[kCutsceneNameSize];
    auto* list = p->world ? static_cast<ZuboSpecialList*>(p->world->specialList) : nullptr;
    if (p->specialCount >= kCutsceneHiddenMax || !CutsceneFile_word(r, w, sizeof w) || !list)
        return;
    // Only the pointer is kept, here and for hidden gizmos, so the record refers to the world's
    // own objects and must not be used after they are gone. A name that is not found takes no
    // slot.
    if (ZuboSpecial* s = list->FindByName(w))
        p->specials[p->specialCount++] = s;
}
void CutsceneFile_hideGizmo(QoFPar* r, void* a) {
    CutsceneFileParse* p = P(a);
    char w[kCutsceneNameSize];
    if (p->gizmoCount >= kCutsceneHiddenMax || !CutsceneFile_word(r, w, sizeof w) || !p->world)
        return;
    if (GizmoBase* g = Gizmos_FindObjectByName(p->world->gizmos, -1, w))
        p->gizmos[p->gizmoCount++] = g;
}
void CutsceneFile_hideAll(QoFPar*, void* a) { R(a)->flags2 |= CutsceneFlag2::HideAllGizmos; }
void CutsceneFile_nearClip(QoFPar* r, void* a) { R(a)->nearClip = QoFParGetFloat(r); }
void CutsceneFile_farClip(QoFPar* r, void* a) { R(a)->farClip = int16_t(QoFParGetInt(r)); }
void CutsceneFile_drawGizmoSys(QoFPar* r, void* a) {
    // "off" clears DrawGizmoSystem and also hides all gizmos. A later "on" sets DrawGizmoSystem
    // again but leaves HideAllGizmos set, as no keyword in this table clears that bit.
    if (CutsceneFile_onOff(r, a, CutsceneFlag::DrawGizmoSystem))
        R(a)->flags2 |= CutsceneFlag2::HideAllGizmos;
}
void CutsceneFile_updateGizmoFlow(QoFPar* r, void* a) {
    CutsceneFile_onOff(r, a, CutsceneFlag::UpdateGizmoFlow);
}
void CutsceneFile_alwaysLoad(QoFPar*, void* a) {
    CutsceneFile_setFlag(a, CutsceneFlag::AlwaysLoad);
}
void CutsceneFile_unskippable(QoFPar*, void* a) {
    CutsceneFile_setFlag(a, CutsceneFlag::Unskippable);
}
void CutsceneFile_replaceSuit(QoFPar* r, void* a) {
    // Set before the options are read, so the bare keyword is enough. Without "only" and a name,
    // suitCharacter keeps the -1 from CutsceneRecord_Init.
    CutsceneFile_setFlag(a, CutsceneFlag::ReplaceSuit);
    char w[kCutsceneNameSize];
    while (CutsceneFile_word(r, w, sizeof w)) {
        if (QoStrICmp(w, "no_offsets") == 0) {
            CutsceneFile_setFlag(a, CutsceneFlag::ReplaceSuitNoOffsets);
        } else if (QoStrICmp(w, "only") == 0) {
            char name[kCutsceneNameSize];
            if (CutsceneFile_word(r, name, sizeof name))
                R(a)->suitCharacter = int16_t(CharList_FindByName(name));
        }
    }
}
void CutsceneFile_story(QoFPar*, void* a) { CutsceneFile_setFlag(a, CutsceneFlag::Story); }
void CutsceneFile_gotoCredits(QoFPar*, void* a) {
    CutsceneFile_setFlag(a, CutsceneFlag::GotoCredits);
}
// Shares its flag with the character blur keyword, so the flag means that at least one exposure
// came from the file; the other may still be the default of 1/120.
void CutsceneFile_cameraBlur(QoFPar* r, void* a) {
    R(a)->cameraBlurExposure = QoFParGetFloat(r);
    CutsceneFile_setFlag(a, CutsceneFlag::BlurExposureSet);
}
void CutsceneFile_characterBlur(QoFPar* r, void* a) {
    R(a)->characterBlurExposure = QoFParGetFloat(r);
    CutsceneFile_setFlag(a, CutsceneFlag::BlurExposureSet);
}

// Copies n entries of size bytes into the arena; null for none or no room.
void* CutsceneFile_lay(uintptr_t* cursor, uintptr_t end, const void* entries, size_t n, size_t size,
                       uintptr_t align) {
    // With no entries the arena is not touched, so absent lists cost no space. The copy is
    // bytewise, which means the entry types laid down here must stay trivially copyable, and
    // pointers inside them, such as a subtitle's text, are copied without what they point to.
    void* at = n && cursor ? CutsceneList_Carve(cursor, end, n * size, align) : nullptr;
    if (at)
        std::memcpy(at, entries, n * size);
    return at;
}

}  // namespace

// Several keywords have two spellings that share a handler. The null pair closes the table, as the
// reader is handed no length. The size is fixed by kCutsceneFileKeywords, so a new row needs that
// constant raised: too many rows do not compile.
const QoFParCommandArg CutsceneFile_Keywords[kCutsceneFileKeywords + 1] = {
    {"fpsec", CutsceneFile_fpsec},
    {"no_fog", CutsceneFile_noFog},
    {"draw_world", CutsceneFile_drawWorld},
    {"in_game", CutsceneFile_inGame},
    {"blobshadow_alpha", CutsceneFile_blobAlpha},
    {"blobshadow_fadenear", CutsceneFile_blobNear},
    {"blobshadow_fadefar", CutsceneFile_blobFar},
    {"reflect_range", CutsceneFile_reflectRange},
    {"render_group", CutsceneFile_renderGroup},
    {"deb_page", CutsceneFile_debPage},
    {"stop_debris", CutsceneFile_stopDebris},
    {"snap_out", CutsceneFile_snapOut},
    {"fade_in_at_start", CutsceneFile_fadeIn},
    {"fade_up_at_start", CutsceneFile_fadeIn},
    {"fade_out_at_end", CutsceneFile_fadeOut},
    {"fade_down_at_end", CutsceneFile_fadeOut},
    {"wipe_out", CutsceneFile_wipeOut},
    {"new_mode", CutsceneFile_newMode},
    {"cam_only", CutsceneFile_camOnly},
    {"replace_players", CutsceneFile_replacePlayers},
    {"burnout_threshold", CutsceneFile_burnThreshold},
    {"burnout_intensity", CutsceneFile_burnIntensity},
    {"burnout_flare", CutsceneFile_burnFlare},
    {"looping", CutsceneFile_looping},
    {"start_cam", CutsceneFile_startCam},
    {"super_widescreen", CutsceneFile_superWide},
    {"go_through_door", CutsceneFile_door},
    {"sfx", CutsceneFile_sfx},
    {"play_sfx", CutsceneFile_playSfx},
    {"lsv_scale", CutsceneFile_lsvScale},
    {"goto_level", CutsceneFile_gotoLevel},
    {"go_to_level", CutsceneFile_gotoLevel},
    {"skipto_level", CutsceneFile_skipToLevel},
    {"skip_to_level", CutsceneFile_skipToLevel},
    {"skip_to_level_destdoor", CutsceneFile_skipDoor},
    {"next_cut_scene", CutsceneFile_nextCutScene},
    {"holdaudio", CutsceneFile_holdAudio},
    {"hold_audio", CutsceneFile_holdAudio},
    {"level_intro", CutsceneFile_levelIntro},
    {"part_of_sequence", CutsceneFile_partOfSequence},
    {"level_intro_if_in_sequence", CutsceneFile_introIfInSequence},
    {"tex_anim", CutsceneFile_texAnim},
    {"fadescreen", CutsceneFile_fadeScreen},
    {"fade_screen", CutsceneFile_fadeScreen},
    {"fadefog", CutsceneFile_fadeFog},
    {"fade_fog", CutsceneFile_fadeFog},
    {"subtitle", CutsceneFile_subtitle},
    {"map_overlay", CutsceneFile_mapOverlay},
    {"play_once", CutsceneFile_playOnce},
    {"nextcutscene_inplayablelevel", CutsceneFile_nextInPlayable},
    {"cutsceneplayerobj", CutsceneFile_playerObj},
    {"cutsceneplayer_obj", CutsceneFile_playerObj},
    {"dont_draw_special", CutsceneFile_hideSpecial},
    {"dont_draw_gizmo", CutsceneFile_hideGizmo},
    {"dont_draw_any_gizmos", CutsceneFile_hideAll},
    {"nearclip_pc", CutsceneFile_nearClip},
    {"farclip_pc", CutsceneFile_farClip},
    {"nearclip", CutsceneFile_nearClip},
    {"farclip", CutsceneFile_farClip},
    {"drawgizmosys", CutsceneFile_drawGizmoSys},
    {"draw_gizmo_sys", CutsceneFile_drawGizmoSys},
    {"updategizmoflow", CutsceneFile_updateGizmoFlow},
    {"update_gizmo_flow", CutsceneFile_updateGizmoFlow},
    {"always_load", CutsceneFile_alwaysLoad},
    {"unskippable", CutsceneFile_unskippable},
    {"replace_suit", CutsceneFile_replaceSuit},
    {"replace_suits", CutsceneFile_replaceSuit},
    {"story", CutsceneFile_story},
    {"goto_credits", CutsceneFile_gotoCredits},
    {"camera_blur_exposure", CutsceneFile_cameraBlur},
    {"character_blur_exposure", CutsceneFile_characterBlur},
    {nullptr, nullptr},
};

// Gives the record its full set of defaults before any keyword is applied. The handlers depend on
// it: the list counts must start at 0 and the sound ids at -1. With a null entry, the level, door
// and credits flag simply stay unset.
void CutsceneRecord_Init(CutsceneRecord* record, const CutsceneConfigEntry* entry) {
    if (!record)
        return;
    *record = {};
    record->flags = kCutsceneDefaultFlags;
    record->fpsec = 30.0f;
    record->burnoutThreshold = 1.0f;
    // A zeroed id would look taken to play_sfx, which searches for -1.
    for (CutsceneSound& s : record->sounds)
        s.id = -1;
    // The config entry's level and door are only starting values: goto_level and go_through_door
    // in the file can replace them.
    record->gotoLevel = entry ? entry->gotoLevel : int16_t(-1);
    record->skipToLevel = -1;
    record->suitCharacter = -1;
    record->blobShadowAlpha = record->blobShadowFadeNear = record->blobShadowFadeFar = 255;
    record->reflectRange = 255;
    record->renderGroup = 2;
    if (entry && entry->door)
        QoStrNCpy(record->door, entry->door, int(sizeof record->door));
    for (CutsceneTexAnim& t : record->texAnims)
        t.id = -1;
    record->musicTrack = -1;
    record->cameraBlurExposure = record->characterBlurExposure = 1.0f / 120.0f;
    // Added to the default flags and not cleared by any keyword, so an entry marked for the
    // credits leads there whatever its file says.
    if (entry && (entry->flags & kCutsceneEntryCredits))
        record->flags |= CutsceneFlag::GotoCredits;
}

// Resets the record, applies the file line by line through the keyword table, then copies the
// collected lists into the arena between cursor and end. The reset comes first, so a missing file
// still leaves a valid record of defaults with empty lists.
void CutsceneFile_Parse(CutsceneRecord* record, uintptr_t* cursor, uintptr_t* end,
                        const char* fileName, const CutsceneConfigEntry* entry, WorldInfo* world) {
    if (!record)
        return;
    CutsceneRecord_Init(record, entry);
    QoFPar* reader = fileName ? QoFParOpen(fileName) : nullptr;
    if (!reader)
        return;
    // The braces zero the staging counts, which the handlers use both as limits and as the next
    // free index.
    CutsceneFileParse p{};
    p.record = record;
    p.world = world;
    // The commands have to be in place before the first line is interpreted. Lines without a word
    // are passed over.
    QoFParPushCommands(reader, CutsceneFile_Keywords);
    while (QoFParGetLine(reader))
        if (QoFParGetWord(reader))
            QoFParInterpretWordArg(reader, &p);
    QoFParClose(reader);
    // Done after the whole file because the two keywords may come in either order. Near 200 with
    // far 100 gives near 100; with only near given, far is still 255 and nothing changes.
    if (record->blobShadowFadeNear > record->blobShadowFadeFar)
        record->blobShadowFadeNear = record->blobShadowFadeFar;
    // Without an arena the plain values and flags from the file are still kept; only the collected
    // lists are dropped, with their counts left at 0.
    if (!cursor || !end)
        return;
    record->subtitles = static_cast<CutsceneSubtitle*>(
        CutsceneFile_lay(cursor, *end, p.subtitles.data(), p.subtitles.size(),
                         sizeof(CutsceneSubtitle), alignof(CutsceneSubtitle)));
    // The count follows the pointer, so a list that found no room reads as empty rather than as a
    // count over null. Each list is tried separately, and one that does not fit does not stop the
    // later ones.
    record->subtitleCount = record->subtitles ? uint16_t(p.subtitles.size()) : 0;
    record->mapOverlays = static_cast<CutsceneMapOverlay*>(
        CutsceneFile_lay(cursor, *end, p.overlays.data(), p.overlays.size(),
                         sizeof(CutsceneMapOverlay), alignof(CutsceneMapOverlay)));
    record->mapOverlayCount = record->mapOverlays ? uint16_t(p.overlays.size()) : 0;
    record->actorObjects = static_cast<CutsceneActorObject*>(
        CutsceneFile_lay(cursor, *end, p.actorObjects, size_t(p.actorObjectCount),
                         sizeof(CutsceneActorObject), alignof(CutsceneActorObject)));
    record->actorObjectCount = record->actorObjects ? uint8_t(p.actorObjectCount) : 0;
    // An array of pointers is copied here, not the gizmos themselves; the hidden specials below
    // work the same way.
    record->hiddenGizmos = static_cast<GizmoBase**>(CutsceneFile_lay(
        cursor, *end, p.gizmos, size_t(p.gizmoCount), sizeof(GizmoBase*), alignof(GizmoBase*)));
    record->hiddenGizmoCount = record->hiddenGizmos ? uint8_t(p.gizmoCount) : 0;
    record->hiddenSpecials = static_cast<ZuboSpecial**>(
        CutsceneFile_lay(cursor, *end, p.specials, size_t(p.specialCount), sizeof(ZuboSpecial*),
                         alignof(ZuboSpecial*)));
    record->hiddenSpecialCount = record->hiddenSpecials ? uint8_t(p.specialCount) : 0;
}
