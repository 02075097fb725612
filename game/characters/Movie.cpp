/*
 * Plays a movie by name and lets the player cut it short. Movie_Play builds the paths, stops the
 * audio, resets Movie_Skip and hands the engine's player two callbacks. Movie_FrameCheck reads the
 * pads and runs the prompt timer, and Movie_DrawPrompt draws from that timer. The skipped flag set
 * in the callback is what Movie_Play turns into its result, so the reset has to come before the
 * player starts.
 */
#include "game/characters/Movie.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qogametext.h"
#include "davade/qovideo/qoplaymovie.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/cutscenes/MovieClips.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/PromptSymbols.h"
#include "game/maths/gamemaths.h"

#include <cstdio>
#include <cstring>

constinit int32_t Movie_CurrentClip = -1;
constinit MovieSkipState Movie_Skip = {};
constinit uint32_t Movie_PromptMask = 0x850;
constinit uint32_t Movie_TagMask = 0x10;
constinit const char* Movie_CachedSkipText = nullptr;
constinit char Movie_Folder[128] = "movies\\";

namespace {

constexpr int32_t kMovieGamePads = 4;  // the game's pad records

// A clip name from cut-scene data is a plain file name: no folders, no
// drive, no way up.
bool Movie_isPlainName(const char* name) {
    const size_t n = std::strlen(name);
    if (n == 0 || n > size_t(kMovieNameMax))
        return false;
    if (std::strpbrk(name, "/\\:") || std::strstr(name, ".."))
        return false;
    // The unsigned cast keeps bytes above 0x7F from comparing as negative and being refused as
    // control characters.
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(name[i]) < 0x20)
            return false;
    return true;
}

// The game's pad records are read by the game's frames, which do not run
// while a movie plays: each skip test reads them once. The engine's pad is
// read by the engine's frames.
void Movie_readGamePads() {
    for (int32_t i = 0; Game_Pads && i < kMovieGamePads; ++i)
        if (Game_Pads[i] && Game_Pads[i] != QoPadEngine)
            QoPadRead(Game_Pads[i]);
}

}  // namespace

int32_t MovieClips_FindByName(const char* name) {
    if (!name || !MovieClips)
        return -1;
    for (int32_t i = 0; i < MovieClips_Count; ++i)
        if (MovieClips[i].name && QoStrICmp(MovieClips[i].name, name) == 0)
            return i;
    return -1;
}

bool Movie_BuildPaths(const char* name, char* moviePath, char* subtitlePath) {
    moviePath[0] = subtitlePath[0] = '\0';
    if (!name || !Movie_isPlainName(name))
        return false;
    // snprintf returns the length it wanted to write, so a result of kMoviePathChars or more means
    // a cut-off path and is refused below.
    const int n = std::snprintf(moviePath, kMoviePathChars, "%s%s.qmv", Movie_Folder, name);
    const int s = std::snprintf(subtitlePath, kMoviePathChars, "%s%s.sub", Movie_Folder, name);
    if (n < 0 || n >= kMoviePathChars || s < 0 || s >= kMoviePathChars) {
        moviePath[0] = subtitlePath[0] = '\0';
        return false;
    }
    // Both extensions are four characters long, so the swap happens in place: for
    // "movies\intro.qmv" n is 16, the dot is at 12, and the five bytes copied include the
    // terminator.
    if (!QoFileExists(moviePath))
        std::memcpy(moviePath + n - 4, ".bik", 5);
    return true;
}

bool Movie_ButtonPressed(uint32_t mask) {
    uint32_t pressed = QoPadEngine ? QoPadEngine->state.pressed : 0;
    for (int32_t i = 0; Game_Pads && i < kMovieGamePads; ++i)
        if (Game_Pads[i])
            pressed |= Game_Pads[i]->state.pressed;
    return (pressed & mask) != 0;
}

int32_t Movie_FrameCheck() {
    Movie_readGamePads();
    MovieSkipState& s = Movie_Skip;
    // The attract clip stops without setting skipped, so Movie_Play reports it as played.
    if (Movie_CurrentClip == 0) {
        if (Movie_ButtonPressed(0xFFFFFFFFu))
            return 2;
    } else if (s.promptAllowed) {
        // A press while the prompt shows does not restart its timer. The starting prompt mask
        // 0x850 contains the tag bit 0x10, so the tag button can open the prompt and skip in the
        // same call once 0.2 seconds have passed; earlier it just opens the prompt.
        if (s.promptTimer <= 0.0f && Movie_ButtonPressed(Movie_PromptMask))
            s.promptTimer = kMoviePromptTime;
        if (s.promptTimer > 0.0f && s.elapsed >= kMovieMinPlayTime &&
            Movie_ButtonPressed(Movie_TagMask)) {
            s.skipped = 1;
            return 1;
        }
    }
    // The timer runs on below zero while no prompt shows, which is why the tests compare with 0
    // instead of testing for equality.
    s.promptTimer -= QoFrameTime;
    s.elapsed += QoFrameTime;
    return 0;
}

// The game's fade envelope over the prompt's time: a kMoviePromptFade fade
// at each end of the timer.
float Movie_PromptOpacity(float t) {
    // The second argument is the time between the two fades: 2.6 - 2 * 0.3 = 2.0 seconds.
    return FadeEnvelope(t, kMoviePromptTime - 2.0f * kMoviePromptFade);
}

void Movie_DrawPrompt() {
    // There is no test for a running prompt here: the text is printed on each call and the opacity
    // alone decides how visible it is.
    const float f = Movie_PromptOpacity(Movie_Skip.promptTimer);
    const char* skip =
        Movie_CachedSkipText ? Movie_CachedSkipText : g_zuboapiText.GetText(kMovieSkipTextId);
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", skip, HudPrompt_ButtonSymbol("[T]"));
    ApiText_PrintWrapped(text, 0.775f, -0.745f, 1.0f, 0.5f, 0.5f, 0, 8, 255, 255, 255, 1.7f, 1,
                         nullptr, 0, uint8_t(AlphaToByte128(f)), 0);
}

int32_t Movie_Play(const char* name, uintptr_t* arenaCursor, const uintptr_t* arenaEnd, float,
                   float volume, int32_t, uint8_t promptAllowed) {
    MovieSkipState& s = Movie_Skip;
    s.skipped = 0;
    if (!name)
        return kMovieNotPlayed;
    char movie[kMoviePathChars];
    char subtitles[kMoviePathChars];
    if (!Movie_BuildPaths(name, movie, subtitles))
        return kMovieNotPlayed;

    QoAudioStopStreams();
    QoSoundEventsUpdate();
    s.promptTimer = 0.0f;
    s.elapsed = 0.0f;
    s.promptAllowed = promptAllowed;
    if (!arenaCursor || !arenaEnd || *arenaEnd < *arenaCursor)
        return kMovieNotPlayed;

    // The options are a flat list of tags with differing numbers of values: kQoMovieMemory takes a
    // start and a size, kQoMovieNoValueTag none, and kQoMovieEnd closes the list. Volume and paths
    // go in as addresses of locals, which stay alive for the whole QoPlayMovie call.
    const float movieVolume = volume;
    // clang-format off
    const uintptr_t options[] = {
        kQoMovieName,       uintptr_t(movie),
        kQoMovieNoValueTag,
        kQoMovieAspect,     2,
        kQoMovieFrameCheck, uintptr_t(&Movie_FrameCheck),
        kQoMovieNewFrame,   uintptr_t(&Movie_DrawPrompt),
        kQoMovieIgnoredTag, 0,
        kQoMovieVolume,     uintptr_t(&movieVolume),
        kQoMovieMemory,     *arenaCursor, *arenaEnd - *arenaCursor,
        kQoMovieSubtitles,  uintptr_t(subtitles),
        kQoMovieEnd,
    };
    // clang-format on
    if (!QoPlayMovie(options))
        return kMovieNotPlayed;
    return s.skipped ? kMovieSkipped : kMoviePlayed;
}

void MovieResetForTests() {
    Movie_CurrentClip = -1;
    Movie_Skip = MovieSkipState{};
    Movie_PromptMask = 0x850;
    Movie_TagMask = 0x10;
    Movie_CachedSkipText = nullptr;
    std::snprintf(Movie_Folder, sizeof Movie_Folder, "%s", "movies\\");
}
