// A "Fmv" object shows a movie on a GUI page: a quad whose material is the
// current frame of one of the GUI's two movie players. The page's "init"
// event binds the object's player ("FmvPlayer" 0 or 1) and opens its
// "Filename" there, paused; its "play" event starts it. Copies of an object
// share its player. Players live for the program's lifetime; the GUI's frame
// update moves them on (GUI_UpdateMoviePlayers). A movie that does not open
// (any file that is not a movie the video layer plays) leaves the player
// without one, and its objects draw nothing. Main thread only.
#pragma once

#include "davade/qovideo/qofmv.h"
#include "dovidaz/GUI/GUIModel.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

inline constexpr char kGUITypeFmv[] = "Fmv";
constexpr int32_t kFmvPlayerCount = 2;

// Player states.
enum : int32_t {
    kFmvPlaying = 0,
    kFmvStarted = 1,
    kFmvStopped = 2,
    kFmvNoMovie = 3,
    kFmvOpening = 4,
    kFmvIdle = 5,
};

struct FmvPlayer {
    // Stores the name, scales 1, the two bytes and state 4, then opens the
    // movie on the player's engine stream (its own memory taken once); when
    // not start-paused it plays at once. False when the movie does not open.
    bool Open(const char* name, bool startPaused, bool loop);
    // Playing and start-paused set; state 4 unless it is 0 or 1; the movie
    // starts.
    void Play();
    // The per-frame step (only while opening, or playing and drawn or
    // start-paused): the drawn count cleared, the movie's state taken, the
    // frame and volume followed.
    void Update();
    // The movie closed and the stream and memory given back.
    void Release();
    bool MovieOpen() const { return movie.stream != nullptr; }
    // The material holding the current frame; null without a movie.
    QoMaterial* FrameMaterial() const { return MovieOpen() ? movie.material : nullptr; }
    // 3 without a movie, else the state.
    int32_t State() const { return MovieOpen() ? state : kFmvNoMovie; }

    int32_t index = 0;  // the player's engine stream, memory and material
    InlineFixedString<256> fileName;
    int32_t state = kFmvIdle;
    int32_t frameCount = 0;
    int32_t currentFrame = 0;
    float volume = 1.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    uint8_t startPaused = 0;
    uint8_t loop = 0;
    uint8_t playing = 0;
    int32_t drawnCount = 0;
    QoFmvPlayer movie = {};
    uint8_t* fileBuffer = nullptr;
    uint32_t fileBufferSize = 0;
};

// The two players; an index other than 0 or 1 binds none.
FmvPlayer* GUI_FmvPlayer(int32_t index);

class GUIFmv : public GUIDrawQuad, public GUIAnimatedModel {
public:
    // Colour 127 in all four channels.
    GUIFmv();
    GUIFmv(const GUIFmv& source);
    GUIFmv& operator=(const GUIFmv&) = delete;

    // The quad's keys, the animated-model keys, then "Filename", "Loop",
    // "Volume", "FMVScaleX", "FMVScaleY" and "FmvPlayer".
    void Serialise(ISerialiser* serialiser) override;
    void CopyFrom(const ISerialise* other) override;
    // The quad's channels, 39 "Volume", 40 "FMVScaleX", 41 "FMVScaleY".
    void BindKeyframes(bool takeValue) override;
    // "init" binds the player and opens the file paused; "play" plays it.
    // Every event is answered true.
    bool HandleEvent(int32_t eventId, EventData* data) override;
    // The current frame on the placeable's model (as its texture in place of
    // the model's own) when a placeable is named and found, else on the quad
    // (nothing at alpha 0, without a bound player with a movie, or while the
    // player is opening).
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;
    void Play();

    float volume = 1.0f;
    float fmvScaleX = 1.0f;
    float fmvScaleY = 1.0f;
    int32_t loop = 0;
    InlineFixedString<256> fileName;
    int32_t playerIndex = 0;
    FmvPlayer* player = nullptr;
};

// The players' frame update (the GUI thing's Update); their release at
// shut-down.
void GUI_UpdateMoviePlayers();
void GUI_ReleaseMoviePlayers();
void GUIFmvPlayersResetForTests();
