/*
 * Keeps a fixed table of on-screen and in-world messages, each a text, a model or a custom draw.
 * GameMessages_InitPerm must place the table first; while it is null, adding, updating and drawing
 * do nothing. GameMessages_Add picks a slot and fills it from a request, GameMessages_Update ages
 * the active slots by the frame time, and the two draw passes project and show them. The per-view
 * flag decides which of the two passes a message belongs to. A finished message stays active until
 * the next update, so its last state can still be drawn.
 */
#include "game/hud/GameMessages.h"

#include "davade/pc/qopadrumble.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/characters/CharInteractions.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/GameCamViews.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamedraw.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Counts and bursts fade linearly and grow on the screen; a count placed in
// the world is projected there at every draw.
constexpr uint32_t kCountFlagsScreen = kGameMessageLinearFade | kGameMessageScreenGrowth;
constexpr uint32_t kCountFlagsWorld = kCountFlagsScreen | kGameMessageReproject | kGameMessageWorld;

const QoVec kGameMessageOrigin = {0.0f, 0.0f, 0.0f};

// The scratch record a request lands in when every slot is pinned and it
// asks to hear of its end.
GameMessage GameMessages_scratch;

// The level model-table entries the per-view pass shows instead of solid
// icons: four runs of four indices.
constexpr int16_t kGameMessageRemapFrom[4] = {173, 181, 189, 220};
constexpr int16_t kGameMessageRemapTo[4] = {169, 177, 185, 224};
constexpr int16_t kGameMessageExtraModelOf = 202;
constexpr int16_t kGameMessageExtraModel = 207;

// The argument is already in angle units, 65536 to a turn, and only loses its fraction here.
int32_t GameMessages_angle(float turns) { return int32_t(turns); }

// The progress t eased by the first easing flag set.
float GameMessages_eased(uint32_t flags, float t) {
    // With t at 0.5 the ease-in angle is 8192, an eighth of a turn, which gives 1 - 0.707 = 0.293.
    // The two half-turn curves end where they began: one goes from 0 to 1 and back, the other from
    // 1 to 0 and back.
    if (flags & kGameMessageEaseIn)
        return 1.0f - QoCosAng(GameMessages_angle(t * 16384.0f));
    if (flags & kGameMessageEaseOut)
        return QoSinAng(GameMessages_angle(t * 16384.0f));
    if (flags & kGameMessageThereAndBack)
        return QoSinAng(GameMessages_angle(t * 32768.0f));
    if (flags & kGameMessageBackAndThere)
        return 1.0f - QoSinAng(GameMessages_angle(t * 32768.0f));
    return t;
}

float GameMessages_progress(const GameMessage& m) {
    return m.lifetime != 0.0f ? m.elapsed / m.lifetime : 0.0f;
}

// The eviction ratio of an active slot: 1 when finished, else elapsed over
// lifetime (0 when either is 0).
float GameMessages_ratio(const GameMessage& m) {
    if (m.finished)
        return 1.0f;
    return m.elapsed * m.lifetime == 0.0f ? 0.0f : m.elapsed / m.lifetime;
}

bool GameMessages_hasContent(const GameMessageRequest& r) {
    // The first of content, model and text that is set decides alone: a model that does not exist
    // or an empty text rejects the request. A draw callback counts only when none of the three is
    // given.
    if (r.content)
        return true;
    if (r.model)
        return QoSpecialExists(r.model) != 0;
    if (r.text)
        return r.text[0] != '\0';
    return r.onDraw != nullptr;
}

// Step 1 of adding: the slot the request goes into; null for the scratch
// record.
GameMessage* GameMessages_chooseSlot(const GameMessageRequest& r) {
    // The mask below wraps the index correctly only when the slot count is a power of two.
    static_assert((kGameMessageSlots & (kGameMessageSlots - 1)) == 0);
    GameMessage* const table = GameMessages_Table;
    // The search starts at the last slot chosen and goes once round the table. A free slot ends it
    // at once, so a message is evicted only when the table is full.
    const int32_t start = GameMessages_Cursor;
    int32_t best = -1;
    // Starting below 0 lets a message with ratio 0 be evicted too. The strict comparison gives
    // ties to the slot met first: ratios 0.4, 0.9 and 0.9 pick the second.
    float bestRatio = -1.0f;
    for (int32_t n = 0; n < kGameMessageSlots; ++n) {
        const int32_t i = (start + n) & (kGameMessageSlots - 1);
        const GameMessage& m = table[i];
        if (!m.active) {
            GameMessages_Cursor = i;
            return &table[i];
        }
        if (m.flags & kGameMessagePinned)
            continue;
        const float ratio = GameMessages_ratio(m);
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = i;
        }
    }
    if (best >= 0) {
        GameMessages_Cursor = best;
        return &GameMessages_Table[best];
    }
    // Here every slot is pinned. A request that wants to hear of its end goes to the scratch
    // record; any other overwrites the slot at the cursor, pinned or not.
    if (r.notifyAtEnd)
        return nullptr;
    return &GameMessages_Table[GameMessages_Cursor];
}

// Relies on r.position not being null, which GameMessages_Add has checked. The slot may have held
// another message, so the old text, callbacks and state are replaced here.
void GameMessages_fill(GameMessage* m, const GameMessageRequest& r) {
    m->textReference = nullptr;
    m->content = nullptr;
    m->text[0] = '\0';
    if (r.content) {
        m->content = r.content;
    } else if (!r.model && r.text) {
        // By reference only the pointer is kept, so the caller's string must live as long as the
        // message. A copied text is cut to kGameMessageTextSize - 1 characters and ended with a
        // zero.
        if (r.flags & kGameMessageTextByReference) {
            m->textReference = r.text;
        } else {
            size_t n = 0;
            while (n < kGameMessageTextSize - 1 && r.text[n])
                ++n;
            std::memcpy(m->text, r.text, n);
            m->text[n] = '\0';
        }
    }
    m->screenClamp = 0.0f;
    m->ownerValue = 1.0f;
    m->ownerWord = 0;
    m->startPosition = m->currentPosition = *r.position;
    m->currentScale = m->startScale = r.scale;
    m->elapsed = 0.0f;
    // A one-frame message starts with lifetime 0, which keeps it from being drawn until its first
    // update marks it finished.
    m->lifetime = (r.flags & kGameMessageOneFrame) ? 0.0f : r.lifetime;
    m->red = r.red;
    m->green = r.green;
    m->blue = r.blue;
    m->baseAlpha = m->currentAlpha = r.alpha;
    m->flags = r.flags;
    // Without an end position the end equals the start, so interpolating between the two moves
    // nothing.
    m->endPosition = r.endPosition ? *r.endPosition : *r.position;
    m->endScale = r.endScale;
    // A world message has no screen position yet; GameMessage_Project works it out before the draw
    // reads it. A screen message already has one, and screenFixed makes the projection leave it
    // alone.
    if (r.flags & kGameMessageWorld) {
        m->screenFixed = 0;
    } else {
        m->screenPosition = m->currentPosition;
        m->screenSize = m->currentScale;
        m->screenFixed = 1;
        m->behindCamera = 0;
    }
    m->finished = 0;
    m->active = 1;
    m->justification = r.justification;
    m->modelIndex = r.modelIndex;
    if (r.model && !r.content)
        m->model = *r.model;
    else
        m->model = QoHSpecial{};
    m->userWord1 = r.userWord1;
    m->userWord2 = r.userWord2;
    m->xOffset = r.xOffset;
    m->depthOffset = r.depthOffset;
    m->player = r.player;
    m->visibility = r.visibility;
    m->promptDevice = -1;
    m->rotation[0] = m->rotation[1] = m->rotation[2] = 0;
    m->onDelay = r.onDelay;
    m->onFrame = r.onFrame;
    m->onMove = r.onMove;
    m->onDraw = r.onDraw;
    m->onEnd = r.onEnd;
    m->ownerKey = r.ownerKey;
    m->notifyAtEnd = r.notifyAtEnd;
    m->kind = r.kind;
    m->matchObject = nullptr;
    m->delay = r.delay;
}

// One update step of an active slot. The slot is read through its index
// again after every callback.
void GameMessages_step(int32_t i, float dt) {
    GameMessage* m = &GameMessages_Table[i];
    // An earlier update set finished, so the end state has had its turn to be drawn. The slot is
    // freed before onEnd runs, which lets that callback add a message into it. With notifyAtEnd
    // this late call is left out.
    if (m->finished) {
        m->active = 0;
        if (!m->notifyAtEnd && m->onEnd)
            m->onEnd(m);
        return;
    }
    // Making elapsed equal to lifetime gives a progress of 1 / 1, so the single frame is drawn at
    // progress 1, and the lifetime test further down stops the step.
    if (m->flags & kGameMessageOneFrame) {
        m->finished = 1;
        m->elapsed = m->lifetime = 1.0f;
    }
    // Time left over from the delay is dropped: a delay of 0.1 with steps of 0.06 ends in the
    // second update, and elapsed starts counting in the third.
    if (m->delay > 0.0f) {
        m->delay -= dt;
        if (m->delay <= 0.0f && m->onDelay)
            m->onDelay(m);
        return;
    }
    if (!(m->elapsed < m->lifetime))
        return;
    m->elapsed += dt;
    // The clamp makes progress exactly 1 in the last step: with a lifetime of 1, 0.99 + 0.02
    // becomes 1 and not 1.01, so motion does not overshoot and the fade does not go below 0.
    if (m->elapsed >= m->lifetime) {
        m->elapsed = m->lifetime;
        m->finished = 1;
        if (m->notifyAtEnd && m->onEnd) {
            m->onEnd(m);
            // The callback may have freed or reused the slot.
            m = &GameMessages_Table[i];
            // A refilled slot has finished back at 0, and its new message must not be moved or
            // faded by the old one's step.
            if (!m->active || !m->finished)
                return;
        }
    }
    const float t = GameMessages_progress(*m);
    // Position and scale are worked out from the stored start each time, not added to the current
    // value, so they depend on elapsed alone and rounding errors do not build up.
    if (m->flags & (kGameMessageWorldMotion | kGameMessageScaleMotion)) {
        const float e = GameMessages_eased(m->flags, t);
        if (m->flags & kGameMessageWorldMotion) {
            m->currentPosition.x = m->startPosition.x + e * (m->endPosition.x - m->startPosition.x);
            m->currentPosition.y = m->startPosition.y + e * (m->endPosition.y - m->startPosition.y);
            m->currentPosition.z = m->startPosition.z + e * (m->endPosition.z - m->startPosition.z);
        }
        if (m->flags & kGameMessageScaleMotion)
            m->currentScale = m->startScale + e * (m->endScale - m->startScale);
    }
    // The cosine fade wins when both flags are set. From a base alpha of 128 at t 0.25 it gives
    // 118 and the linear one 96. Both start from baseAlpha, so the fade does not compound from
    // step to step.
    if (m->flags & kGameMessageCosineFade)
        m->currentAlpha = uint8_t(QoCosAng(GameMessages_angle(t * 16384.0f)) * m->baseAlpha);
    else if (m->flags & kGameMessageLinearFade)
        m->currentAlpha = uint8_t((1.0f - t) * m->baseAlpha);
    // Runs last, so what the callback writes to the position, scale or alpha replaces the values
    // computed above.
    if (m->onFrame)
        m->onFrame(m);
}

// The default for GameMessages_ExtraModelHook: a message with model index 202 also gets entry 207
// of the level's table drawn at the same place.
const QoHSpecial* GameMessages_installedExtraModel(const GameMessage* message) {
    if (!message || message->modelIndex != kGameMessageExtraModelOf)
        return nullptr;
    return WorldInfo_GetSpecial(WorldInfo_Current, kGameMessageExtraModel);
}

// The per-view pass's stand-in for a solid icon of the four remapped runs.
const QoHSpecial* GameMessages_viewModel(const GameMessage& m) {
    // Index 182 is offset 1 in the run that starts at 181, so entry 177 + 1 = 178 is shown. An
    // index outside the four runs gives null, and the message keeps its own model.
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t offset = m.modelIndex - kGameMessageRemapFrom[k];
        if (offset < 0 || offset > 3)
            continue;
        const int32_t to = kGameMessageRemapTo[k] + offset;
        if (to == m.modelIndex)
            return nullptr;
        return WorldInfo_GetSpecial(WorldInfo_Current, to);
    }
    return nullptr;
}

struct GameMessageView {
    const QoCamera* camera;
    int32_t player;  // the view's player; -1 outside a split screen
    bool split;      // two views
    bool perView;    // the per-view pass
    float line[3];   // a, b, c of the view's side of the split line
};

// The solid flag is tested first and ignores alpha. For a faded model an alpha of 128 is full
// strength, so 64 draws it at 0.5.
void GameMessages_drawModel(const GameMessage& m, const QoHSpecial* model, float x, float y,
                            float depth, float size) {
    if (m.flags & kGameMessageSolidModel)
        DrawModelScreen(x, y, depth, size, size, size, m.rotation[0], m.rotation[1], m.rotation[2],
                        model, 2);
    else
        DrawModelScreenFaded(x, y, depth, size, size, size, m.rotation[0], m.rotation[1],
                             m.rotation[2], model, 2,
                             (m.flags & kGameMessageFadedModel) ? m.currentAlpha / 128.0f : 1.0f);
}

// Draws slot i in the view. The slot is read through its index again after
// the move callback.
void GameMessages_drawOne(int32_t i, const GameMessageView& view) {
    GameMessage* m = &GameMessages_Table[i];
    if (!m->active || ((m->flags & kGameMessagePerView) != 0) != view.perView)
        return;
    // The projection can set screenFixed for good. The old value is kept so that a view which
    // rejects the message by the split line can undo this and let the other view project it with
    // its own camera.
    const uint8_t wasFixed = m->screenFixed;
    GameMessage_Project(view.camera, m);
    if (m->behindCamera && !(m->flags & kGameMessageBehindCamera))
        return;
    if (m->delay > 0.0f || !(m->visibility & 1))
        return;
    if (view.split && (m->flags & kGameMessageOwnView) && m->player != view.player)
        return;
    // Used-up time without finished set is the state of a one-frame message before its first
    // update, which must not show yet.
    if (!(m->elapsed < m->lifetime) && !m->finished)
        return;
    if (view.perView && view.split && !(m->flags & kGameMessageBothViews)) {
        const QoVec& s = m->screenPosition;
        if (view.line[0] * s.x - view.line[1] * s.y + view.line[2] * s.z < 0.0f) {
            m->screenFixed = wasFixed;
            return;
        }
    }
    const float t = GameMessages_eased(m->flags, GameMessages_progress(*m));
    float size = ((m->flags & kGameMessageWorld) && (m->flags & kGameMessageSizeByDistance))
                     ? m->screenSize
                     : m->currentScale;
    QoVec point = m->screenPosition;
    // A clamp of 0 means none; with 0.9, an x of 1.3 becomes 0.9. It comes before the motion and
    // the offsets, which can carry the point past it again.
    if (m->screenClamp != 0.0f && !m->behindCamera) {
        const float c = m->screenClamp;
        point.x = point.x < -c ? -c : (point.x > c ? c : point.x);
        point.y = point.y < -c ? -c : (point.y > c ? c : point.y);
    }
    // The move callback runs first so that it can still change endPosition for this draw. The
    // eased t was worked out before it and stays as it was.
    if (m->flags & kGameMessageScreenMotion) {
        if (m->onMove) {
            m->onMove(m);
            m = &GameMessages_Table[i];
            if (!m->active)
                return;
        }
        point.x += t * (m->endPosition.x - point.x);
        point.y += t * (m->endPosition.y - point.y);
        point.z += t * (m->endPosition.z - point.z);
    }
    if (m->flags & kGameMessageScreenGrowth)
        size += t * (m->endScale - size);
    // Added after the motion, so the offsets are not scaled by progress.
    point.x += m->xOffset;
    point.z += m->depthOffset;
    // A draw callback replaces all the drawing below. It gets the address of a local point, which
    // must not be kept after the call.
    if (m->onDraw) {
        m->onDraw(view.camera, m, &point, size);
        return;
    }
    // A message with an existing model does not print text. The per-view replacement holds for
    // this draw only and leaves the stored model alone.
    if (QoSpecialExists(&m->model)) {
        const QoHSpecial* model = &m->model;
        if (view.perView && (m->flags & kGameMessageSolidModel))
            if (const QoHSpecial* other = GameMessages_viewModel(*m))
                model = other;
        GameMessages_drawModel(*m, model, point.x, point.y, point.z, size);
        if (GameMessages_ExtraModelHook)
            if (const QoHSpecial* extra = GameMessages_ExtraModelHook(m))
                if (QoSpecialExists(extra))
                    GameMessages_drawModel(*m, extra, point.x, point.y, point.z, size);
        return;
    }
    const char* text = m->textReference ? m->textReference : m->text;
    // The push and the pop must stay paired around the print, or later text would be printed under
    // this message's prompt device.
    QoInputPushPromptDevice(m->promptDevice);
    ApiText_Print(text, point.x, point.y, point.z, size, size, 0, m->justification, m->red,
                  m->green, m->blue, m->currentAlpha);
    QoInputPopPromptDevice();
}

// Draws in slot order, not in order of age. The check here is what lets GameMessages_drawOne use
// the table and the camera without testing them.
void GameMessages_drawAll(const GameMessageView& view) {
    if (!GameMessages_Table || !view.camera)
        return;
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        GameMessages_drawOne(i, view);
}

// The view's side of the split line in screen coordinates: the view record
// keeps a normal in screen fractions (y down) and the line passes through
// the split geometry's point.
void GameMessages_viewLine(int32_t slot, float line[3]) {
    // A slot without a view record leaves the line at zero, which rejects no point.
    line[0] = line[1] = line[2] = 0.0f;
    const GameView* v = GameCam_GetPlayerViewRecord(slot);
    if (!v)
        return;
    const float nx = v->normal[0], ny = v->normal[1];
    const float px = GameCam.split.a[0], py = GameCam.split.a[1];
    // Screen x and y from -1 to 1 are the fractions 0.5 + 0.5x and 0.5 - 0.5y. Measuring that
    // fraction from the split point along the normal gives these three terms: a normal of 1, 0
    // through 0.5, 0.5 gives 0.5, 0, 0.
    line[0] = 0.5f * nx;
    line[1] = 0.5f * ny;
    line[2] = nx * (0.5f - px) + ny * (0.5f - py);
}

alignas(16) uint8_t GameMessages_testArena[sizeof(GameMessage) * kGameMessageSlots + 16];

}  // namespace

// Reports only an active message that has a user word set and an owner key of 0 or 1, so what is
// left in a free slot triggers nothing.
void GameMessages_NotifyOwner(GameMessage* m) {
    if (m->active && (m->userWord1 || m->userWord2) && (m->ownerKey == 0 || m->ownerKey == 1) &&
        m->onEnd)
        m->onEnd(m);
}

constinit const GameMessageRequest GameMessageDefaultRequest = {nullptr,
                                                                &kGameMessageOrigin,
                                                                &kGameMessageOrigin,
                                                                1.0f,
                                                                1.0f,
                                                                255,
                                                                255,
                                                                255,
                                                                128,
                                                                0,
                                                                1.0f,
                                                                0.0f,
                                                                0,
                                                                255,
                                                                -1,
                                                                0,
                                                                nullptr,
                                                                nullptr,
                                                                0,
                                                                0,
                                                                0,
                                                                0.0f,
                                                                0.0f,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                nullptr,
                                                                -1,
                                                                0,
                                                                -1,
                                                                0};

constinit GameMessage* GameMessages_Table = nullptr;
constinit int32_t GameMessages_Cursor = 0;
constinit int32_t GameMessages_RunningCallbacks = 0;
const QoHSpecial* (*GameMessages_ExtraModelHook)(const GameMessage*) = nullptr;
constinit const char* GameMessages_MarkerGlyphs[2] = {"v", "^"};

void GameMessages_InitPerm(uintptr_t* cursor, uintptr_t* end) {
    if (!cursor)
        return;
    // Rounds up to a multiple of 16, so 0x1001 becomes 0x1010. If the table does not fit, the
    // cursor and any earlier table stay as they were. A null or zero end means no limit.
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    const uintptr_t after = at + sizeof(GameMessage) * kGameMessageSlots;
    if (end && *end && after > *end)
        return;
    GameMessages_Table = reinterpret_cast<GameMessage*>(at);
    *cursor = after;
    // Zeroing clears active in each slot, so the first request finds slot 0 free.
    std::memset(static_cast<void*>(GameMessages_Table), 0, sizeof(GameMessage) * kGameMessageSlots);
    GameMessages_Cursor = 0;
}

void GameMessages_SetDefaults() {
    GameMessages_ExtraModelHook = GameMessages_installedExtraModel;
    GameMessages_MarkerGlyphs[0] = "v";
    GameMessages_MarkerGlyphs[1] = "^";
}

// Frees the slots without calling their end callbacks. The cursor and the old contents stay.
void GameMessages_ClearAll() {
    if (!GameMessages_Table)
        return;
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        GameMessages_Table[i].active = 0;
}

GameMessage* GameMessages_Add(const GameMessageRequest* request) {
    // The content is checked before a slot is chosen: a rejected request
    // neither moves the cursor nor overwrites a message.
    if (!request || !request->position || !GameMessages_Table || !GameMessages_hasContent(*request))
        return nullptr;
    GameMessage* m = GameMessages_chooseSlot(*request);
    // The scratch record is filled only so that onEnd has a message to read, and the end is
    // reported at once. The next such request overwrites it.
    if (!m) {
        GameMessages_scratch = GameMessage{};
        GameMessages_fill(&GameMessages_scratch, *request);
        if (GameMessages_scratch.onEnd)
            GameMessages_scratch.onEnd(&GameMessages_scratch);
        return nullptr;
    }
    GameMessages_NotifyOwner(m);  // an owned message that is overwritten hears of it
    GameMessages_fill(m, *request);
    // The pointer leads into the table, where the same address can hold another message once this
    // one has ended or been evicted.
    return m;
}

GameMessage* GameMessages_AddText(const char* text, const QoVec* position, float scale,
                                  const QoVec* endPosition, float endScale, uint8_t red,
                                  uint8_t green, uint8_t blue, uint32_t flags, float lifetime) {
    // A null position becomes the origin, but a null end position is passed on and later becomes
    // the start. Null or empty text is rejected, so the result can be null.
    GameMessageRequest r = GameMessageDefaultRequest;
    r.text = text;
    r.position = position ? position : &kGameMessageOrigin;
    r.scale = scale;
    r.endPosition = endPosition;
    r.endScale = endScale;
    r.red = red;
    r.green = green;
    r.blue = blue;
    r.flags = flags;
    r.lifetime = lifetime;
    return GameMessages_Add(&r);
}

GameMessage* GameMessages_AddCount(const QoVec* position, int32_t count, int32_t total, uint8_t red,
                                   uint8_t green, uint8_t blue, float clamp) {
    // A local buffer is enough because the text is copied into the slot. Without a position the
    // count sits at the screen centre. It grows from 0.6 to 0.8 in one second, so half way its
    // size is 0.7.
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", count, total);
    static const QoVec kScreenCentre = {0.0f, 0.0f, 1.0f};
    GameMessage* m =
        GameMessages_AddText(text, position ? position : &kScreenCentre, 0.6f, nullptr, 0.8f, red,
                             green, blue, position ? kCountFlagsWorld : kCountFlagsScreen, 1.0f);
    if (m) {
        // Set after the add, because filling the slot has just written both fields.
        m->screenClamp = clamp;
        m->delay = 0.1f;
    }
    return m;
}

GameMessage* GameMessages_AddBurst(const char* text, float x, float y, float scale, float lifetime,
                                   int32_t effects, uint8_t red, uint8_t green, uint8_t blue) {
    if (effects) {
        Sfx_Play(65, nullptr, 0);
        Sfx_Play(59, nullptr, 0);
        Rumble_AllPlayers(0.7f, 0.0f, 1);
        GameCam_Shake(&GameCam_Main, 1.0f, 1.0f, 1.0f, 0);
    }
    // Two copies start at the same place and size and then part: with scale 0.5 both start at 1.0,
    // the first grows to 1.5 and the second shrinks to 0.5. Only the second is returned.
    const QoVec at = {x, y, 1.0f};
    GameMessages_AddText(text, &at, 2.0f * scale, nullptr, 3.0f * scale, red, green, blue,
                         kCountFlagsScreen, lifetime);
    return GameMessages_AddText(text, &at, 2.0f * scale, nullptr, scale, red, green, blue,
                                kCountFlagsScreen, lifetime);
}

GameMessage* GameMessages_AddBurstText(const char* text, float x, float y, float scale,
                                       float lifetime, int32_t effects, int32_t highlight) {
    return highlight ? GameMessages_AddBurst(text, x, y, scale, lifetime, effects, 255, 255, 255)
                     : GameMessages_AddBurst(text, x, y, scale, lifetime, effects, 255, 191, 0);
}

// The unnamed parameter is ignored. An owner key of -1 and a null match each accept any message,
// and the result counts the matches even when out is null.
int32_t GameMessages_Find(int32_t kind, int32_t, int32_t kill, int32_t ownerKey,
                          const GameMessage* excluded, GameMessage** out, const void* match) {
    if (!GameMessages_Table)
        return 0;
    int32_t found = 0;
    for (int32_t i = 0; i < kGameMessageSlots; ++i) {
        GameMessage* m = &GameMessages_Table[i];
        if (!m->active || m->kind != kind || m == excluded)
            continue;
        if (ownerKey != -1 && m->ownerKey != ownerKey)
            continue;
        if (match && m->matchObject != match)
            continue;
        // The array behind out needs room for kGameMessageSlots pointers, since every slot can
        // match.
        if (out)
            out[found] = m;
        ++found;
        // A killed message ends silently: its end callback is not called, and pointers already
        // stored in out then lead to free slots.
        if (kill)
            m->active = 0;
    }
    return found;
}

void GameMessages_Update() {
    if (!GameMessages_Table)
        return;
    const float dt = GameFrameTime;
    // Active is tested as the loop reaches each slot, so a message that a callback adds to a
    // higher slot is stepped in this same update, while one in a lower slot waits for the next.
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        if (GameMessages_Table[i].active)
            GameMessages_step(i, dt);
}

void GameMessage_Project(const QoCamera* camera, GameMessage* m) {
    if (!camera || !m || m->screenFixed)
        return;
    QoVecMtxTransformProj(&m->screenPosition, &m->currentPosition, &camera->viewProjScreen);
    const QoVec& eye = *reinterpret_cast<const QoVec*>(camera->mtx.m[3]);
    const QoVec& forward = *reinterpret_cast<const QoVec*>(camera->mtx.m[2]);
    // The distance along the camera's forward row; zero or less means the point is level with the
    // camera or behind it.
    const float ahead = (m->currentPosition.x - eye.x) * forward.x +
                        (m->currentPosition.y - eye.y) * forward.y +
                        (m->currentPosition.z - eye.z) * forward.z;
    if (ahead <= 0.0f) {
        m->behindCamera = 1;
        // Dividing by a negative depth mirrors a point through the screen centre, so both signs
        // are turned back to put it on its true side.
        m->screenPosition.x = -m->screenPosition.x;
        m->screenPosition.y = -m->screenPosition.y;
    } else {
        m->behindCamera = 0;
        if (m->flags & kGameMessageSizeByDistance) {
            // Projects a second point, currentScale away along the camera's first row. The gap
            // between the two on the screen shrinks with distance: a gap of 0.2 gives a size of
            // 0.105.
            const QoVec edge = {m->currentPosition.x + m->currentScale * camera->mtx.m[0][0],
                                m->currentPosition.y + m->currentScale * camera->mtx.m[0][1],
                                m->currentPosition.z + m->currentScale * camera->mtx.m[0][2]};
            QoVec s;
            QoVecMtxTransformProj(&s, &edge, &camera->viewProjScreen);
            m->screenSize = std::fabs(m->screenPosition.x - s.x) * 0.525f;
        }
    }
    // Without the reprojection flag the first projection is final, and the message stays at that
    // screen place when the camera moves.
    if (!(m->flags & kGameMessageReproject))
        m->screenFixed = 1;
    m->screenPosition.z = 1.0f;
}

int32_t Camera_ProjectPoint(const QoVec* point, float radius, QoVec* screen, float* size,
                            const QoCamera* camera) {
    if (!point || !camera)
        return 0;
    QoVec scratch;
    // The projected point is needed for the depth test and the size even when the caller does not
    // ask for it.
    QoVec* out = screen ? screen : &scratch;
    QoVecMtxTransformProj(out, point, &camera->viewProj);
    // The test is written so that a NaN depth fails as well. By now screen has been written, so
    // its value counts only when 1 is returned; size is not touched on failure.
    if (!(out->z > 0.0f))
        return 0;
    if (size) {
        const QoVec edge = {point->x + radius * camera->mtx.m[0][0],
                            point->y + radius * camera->mtx.m[0][1],
                            point->z + radius * camera->mtx.m[0][2]};
        QoVec s;
        QoVecMtxTransformProj(&s, &edge, &camera->viewProj);
        *size = std::fabs(out->x - s.x) * 0.525f;
    }
    return 1;
}

// With no split, the player and the split line are not looked at.
void GameMessages_Draw() { GameMessages_drawAll({QoCameraCurrent, -1, false, false, {}}); }

void GameMessages_DrawViews() {
    // Outside a split the per-view messages still need one pass, with the current camera, or they
    // would not be drawn at all.
    if (!GameCam_IsSplitBlendActive()) {
        GameMessages_drawAll({QoCameraCurrent, -1, false, true, {}});
        return;
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        const GameCamRecord* record = GameCam_GetPlayerCamera(slot);
        if (!record)
            continue;
        // Each view brings its own camera, player and side of the split line, which decide what
        // GameMessages_drawOne shows in it.
        GameMessageView view = {&record->camera, GameCam.views[slot].player, true, true, {}};
        GameMessages_viewLine(slot, view.line);
        GameMessages_drawAll(view);
    }
}

void GameMessage_DrawPointer(const QoCamera*, GameMessage* m, const QoVec* point, float size) {
    if (!m || !point)
        return;
    // The phase runs from 0 to 1 four times per unit of GameTime. The sine then moves alpha
    // between 0.6 and 1 times its value: 128 falls to 76 at phase 0.75 and is back at 128 at 0.25.
    const float phase = std::fmod(GameTime, 0.25f) * 4.0f;
    const float s = QoSinAng(GameMessages_angle(phase * 65536.0f));
    const uint8_t alpha = uint8_t((0.2f * s + 0.8f) * m->currentAlpha);
    // Widescreen draws the side marks closer in: at size 1 they sit 0.2125 from the point instead
    // of 0.25.
    const float f = g_saveGameOptions && g_saveGameOptions->widescreen ? 0.85f : 1.0f;
    const float x = point->x, y = point->y, z = point->z;
    const int32_t j = m->justification;
    // The four marks surround the point and face it, the first glyph above and the second below.
    ApiText_Print(GameMessages_MarkerGlyphs[0], x, y + 0.3f * size, z, size, size, 0, j, m->red,
                  m->green, m->blue, alpha);
    ApiText_Print(GameMessages_MarkerGlyphs[1], x, y - 0.3f * size, z, size, size, 0, j, m->red,
                  m->green, m->blue, alpha);
    ApiText_Print(">", x - 0.25f * f * size, y, z, size, size, 0, j, m->red, m->green, m->blue,
                  alpha);
    ApiText_Print("<", x + 0.25f * f * size, y, z, size, size, 0, j, m->red, m->green, m->blue,
                  alpha);
}

void GameMessagesResetForTests() {
    uintptr_t cursor = reinterpret_cast<uintptr_t>(GameMessages_testArena);
    uintptr_t end = cursor + sizeof GameMessages_testArena;
    // Running this again clears the slots. The 16 spare bytes of the arena leave room for its
    // rounding up.
    GameMessages_InitPerm(&cursor, &end);
    GameMessages_SetDefaults();
    GameMessages_RunningCallbacks = 0;
    GameMessages_scratch = GameMessage{};
}

int32_t GameMessagesActiveForTests() {
    int32_t n = 0;
    // Adding up works because active holds 0 or 1; without a table the loop does not run and the
    // result is 0.
    for (int32_t i = 0; GameMessages_Table && i < kGameMessageSlots; ++i)
        n += GameMessages_Table[i].active;
    return n;
}
