/*
 * Plays movies on GUI pages through a small set of shared players. An object's init event binds a
 * player and opens the file, its play event starts it, and drawing shows the player's current
 * frame. Data goes both ways once a frame: DrawSelf hands the player its scale, volume and a draw
 * count, and FmvPlayer::Update uses and clears that count while it follows the stream's state.
 * Objects bound to one player therefore share its movie and its settings.
 */
#include "dovidaz/GUI/GUIFmv.h"

#include "davade/qo3d/qomovieframe.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotexoverride.h"
#include "davade/qo3d/qotextable.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/Serialise/ISerialiser.h"

#include <new>

namespace {

// A keyframe list names its channel by this number in its serialised "Type", so changing one of
// these detaches existing data from its field.
constexpr int32_t kGUIFmvChannelVolume = 39;
constexpr int32_t kGUIFmvChannelScaleX = 40;
constexpr int32_t kGUIFmvChannelScaleY = 41;
// The memory each player gives its movie: the whole file, its frame index
// and its frame buffers. At least 8 bytes, as the engine heap needs.
constexpr uint32_t kFmvPlayerMemoryBytes = 1u << 20;
// The first of the engine's video materials the GUI's players use (the
// first is the full-screen player's).
constexpr int32_t kFmvPlayerFirstMaterial = 1;

FmvPlayer g_fmvPlayers[kFmvPlayerCount] = {};

QoFmvStreamBink* GUIFmv_stream(int32_t index) {
    return index >= 0 && index < kQoFmvStreamSlots ? QoFmvStreams[index] : nullptr;
}

}  // namespace

FmvPlayer* GUI_FmvPlayer(int32_t index) {
    if (index < 0 || index >= kFmvPlayerCount)
        return nullptr;
    // Written at each lookup because a default or reset player has index 0, which would send
    // player 1 to player 0's stream.
    g_fmvPlayers[index].index = index;
    return &g_fmvPlayers[index];
}

bool FmvPlayer::Open(const char* name, bool paused, bool loops) {
    fileName.Set(name ? name : "");
    scaleX = scaleY = 1.0f;
    startPaused = paused ? 1 : 0;
    loop = loops ? 1 : 0;
    state = kFmvOpening;
    const uint32_t flags = loop ? kQoFmvFlagLoop : 0u;
    // A player that already holds a stream keeps it, with its memory and material, and just
    // changes file. If that fails everything is given back.
    if (movie.stream) {
        if (!movie.stream->Reopen(fileName.CStr(), flags)) {
            Release();
            return false;
        }
    } else {
        QoFmvStreamBink* stream = GUIFmv_stream(index);
        QoFmvBuffer* memory =
            index >= 0 && index < kQoFmvStreamSlots ? &QoFmvBuffers[index] : nullptr;
        // The engine slots can be held by another user; the player then stays without a movie.
        if (!stream || !memory || stream->inUse || memory->inUse)
            return false;
        if (!fileBuffer) {
            // Taken at the first open and kept by Release, so later movies use the same 1048576
            // bytes.
            fileBuffer = new (std::nothrow) uint8_t[kFmvPlayerMemoryBytes];
            fileBufferSize = fileBuffer ? kFmvPlayerMemoryBytes : 0;
        }
        if (!fileBuffer || !memory->Init(fileBuffer, fileBuffer + fileBufferSize))
            return false;
        // Both are marked as taken before the open and unmarked if it fails, or the slot would
        // stay blocked for later opens.
        stream->inUse = 1;
        memory->inUse = 1;
        // Player 0 gets material 1 and player 1 material 2.
        QoMaterial* material = QoFmvMaterials[kFmvPlayerFirstMaterial + index];
        if (!stream->Open(fileName.CStr(), 0, memory, material, flags)) {
            stream->inUse = 0;
            memory->inUse = 0;
            memory->Release();
            return false;
        }
        // MovieOpen tests the stream in this record, so it is filled in only after the open has
        // succeeded.
        movie = {material, 1, memory, stream};
    }
    if (!startPaused)
        Play();
    return true;
}

void FmvPlayer::Play() {
    playing = 1;
    // Makes Update follow the movie in frames where nothing drew it too.
    startPaused = 1;
    // A stopped or idle movie goes back to opening, so that Update takes its status from the
    // stream afresh.
    if (state != kFmvPlaying && state != kFmvStarted)
        state = kFmvOpening;
    QoFmvPlayerPlay(&movie);
}

void FmvPlayer::Update() {
    if (!MovieOpen())
        return;
    // An opening movie is followed regardless of drawing, since DrawSelf does not show it yet.
    if (state != kFmvOpening && !(playing && (drawnCount != 0 || startPaused)))
        return;
    // Starts the count for the next frame; the draws since the last update have served their
    // purpose above.
    drawnCount = 0;
    QoFmvPlayerSetMaterialParams(&movie, scaleX, scaleY);
    // The stream's status uses the same numbers as the player states. A started state is not
    // overwritten, so the switch below gets to handle it.
    if (state != kFmvStarted)
        state = QoMovieStreamStatus(&movie);
    if (state == kFmvOpening && !playing)
        return;
    auto* stream = static_cast<QoFmvStreamBinkBase*>(movie.stream);
    switch (state) {
        case kFmvStarted:
            currentFrame = 0;
            frameCount = stream->bink ? int32_t(stream->bink->frames) : 0;
            state = kFmvPlaying;
            // The first frame number and the volume are taken in the same update as the start.
            [[fallthrough]];
        case kFmvPlaying:
            currentFrame = stream->bink ? int32_t(stream->bink->frameNum) : 0;
            QoFmvPlayerSetVolume(&movie, volume);
            break;
        case kFmvStopped:
        case kFmvIdle:
            // Silences the stream without touching the volume field, which applies again on the
            // next play.
            QoFmvPlayerSetVolume(&movie, 0.0f);
            break;
        default:
            break;
    }
}

// Objects may keep their pointer to the player: it stays valid, and with no stream they draw
// nothing. The file buffer is kept.
void FmvPlayer::Release() {
    if (movie.stream)
        QoFmvPlayerStop(&movie);
    movie = {};
    playing = 0;
    state = kFmvIdle;
}

void GUI_UpdateMoviePlayers() {
    for (FmvPlayer& player : g_fmvPlayers)
        player.Update();
}

void GUI_ReleaseMoviePlayers() {
    for (FmvPlayer& player : g_fmvPlayers)
        player.Release();
}

void GUIFmvPlayersResetForTests() {
    // The release comes first because an open movie works in the file buffer freed below.
    GUI_ReleaseMoviePlayers();
    for (FmvPlayer& player : g_fmvPlayers) {
        delete[] player.fileBuffer;
        player = {};
    }
}

GUIFmv::GUIFmv() {
    SetType(kGUITypeFmv);
    ownerObject = this;
    for (float& c : colour)
        c = 127.0f;
}

GUIFmv::GUIFmv(const GUIFmv& source) : GUIFmv() { CopyFrom(&source); }

void GUIFmv::Serialise(ISerialiser* serialiser) {
    GUIDrawQuad::Serialise(serialiser);
    serialiser->SetGroup("Basic", 0);
    serialiser->SetGroup("3D Model", 1);
    GUIAnimatedModel::Serialise(serialiser);
    serialiser->SetGroup("Basic", 0);
    serialiser->SetGroup("FMV", 1);
    serialiser->SerialiseFixedString("Filename", &fileName);
    // The serialiser takes a byte while the field is an int, so the value passes through a copy;
    // any non-zero loop comes back as 1.
    uint8_t loops = loop != 0 ? 1 : 0;
    serialiser->SerialiseBool("Loop", &loops);
    loop = loops;
    serialiser->SerialiseFloat("Volume", &volume);
    serialiser->SerialiseFloat("FMVScaleX", &fmvScaleX);
    serialiser->SerialiseFloat("FMVScaleY", &fmvScaleY);
    serialiser->SerialiseInt("FmvPlayer", &playerIndex);
}

void GUIFmv::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawQuad::CopyFrom(other);
    // A source of another type gives its quad part alone. The bound player is copied as a pointer,
    // so a copy made after init shows the same movie without an init of its own.
    if (const auto* source = dynamic_cast<const GUIFmv*>(other)) {
        GUIAnimatedModel::CopyFrom(*source);
        volume = source->volume;
        fmvScaleX = source->fmvScaleX;
        fmvScaleY = source->fmvScaleY;
        loop = source->loop;
        fileName.Set(source->fileName.CStr());
        playerIndex = source->playerIndex;
        player = source->player;
    }
}

void GUIFmv::BindKeyframes(bool takeValue) {
    GUIDrawQuad::BindKeyframes(takeValue);
    keyframes.BindChannel(kGUIFmvChannelVolume, &volume, takeValue);
    keyframes.BindChannel(kGUIFmvChannelScaleX, &fmvScaleX, takeValue);
    keyframes.BindChannel(kGUIFmvChannelScaleY, &fmvScaleY, takeValue);
}

bool GUIFmv::HandleEvent(int32_t eventId, EventData*) {
    if (eventId == kGUIEventInit) {
        // A new file name or player index takes effect at the next init. An index of 2 binds null,
        // and the object then neither plays nor draws.
        player = GUI_FmvPlayer(playerIndex);
        if (player)
            player->Open(fileName.CStr(), true, loop != 0);
    } else if (eventId == kGUIEventPlay) {
        Play();
    }
    return true;
}

void GUIFmv::Play() {
    if (player)
        player->Play();
}

void GUIFmv::DrawSelf(const QoMtx* world, uint32_t* colour) {
    // The top byte is alpha. A fully transparent object returns before the draw is counted.
    if ((*colour >> 24) == 0 || !player || !player->MovieOpen())
        return;
    // Update applies these later; with two objects on one player the one drawn last decides.
    player->scaleX = fmvScaleX;
    player->scaleY = fmvScaleY;
    player->volume = volume;
    // Counted even while opening.
    ++player->drawnCount;
    if (player->state == kFmvOpening)
        return;
    // Looked up by name at each draw; the quad below is the fallback when nothing is found.
    SetPlaceable(placeableName.CStr());
    if (placeable) {
        const QoMaterial* frame = player->FrameMaterial();
        const QoTexTableEntry* image = frame ? QoTexTableEntryOf(frame->textureHandle) : nullptr;
        QoRndrSetOverrideTexture(image ? image->texture : nullptr);
        // Alpha goes from a byte to 0 to 1: 0x80 gives 128 / 255, about 0.5.
        DrawModel(world, float(*colour >> 24) / 255.0f, nullptr, *colour);
        // The override is renderer state and would otherwise put the movie frame on models drawn
        // later.
        QoRndrSetOverrideTexture(nullptr);
        return;
    }
    uint32_t corners[4];
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = individualCornerColours ? cornerColours[i] : *colour;
    GUI_DrawMaterialQuad(world, corners, topLeftUV, bottomRightUV, HorizontalAlign(),
                         VerticalAlign(), player->FrameMaterial());
}
