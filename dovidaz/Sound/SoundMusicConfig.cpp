// The music configuration: "audio\music.cfg" read into the embedded music
// player, and its tracks registered with the engine as music tracks.
#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/qosound/qosoundengine.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"

#include <cstring>

const char* SoundMusicLanguageCode(int32_t language) {
    switch (language) {
        case ENGLISH:
        case AMERICAN:
        case FRENCH:
            return "FRE";
        case GERMAN:
            return "GER";
        case SPANISH:
            return "SPA";
        case ITALIAN:
            return "ITA";
        case DUTCH:
            return "DUT";
        case RUSSIAN:
            return "RUS";
        default:
            return "";
    }
}

void SoundInterface::LoadMusicConfig() {
    const char* code = SoundMusicLanguageCode(QoGetLanguage());
    if (!musicBlock)
        musicBlock = SoundPoolAlloc(kSoundMusicBlockBytes);
    if (!musicBlock) {
        QO_WARNING("No memory for the music configuration");
        return;
    }
    *static_cast<uint32_t*>(musicBlock) = 0;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(musicBlock);
    const uintptr_t end = cursor + kSoundMusicBlockBytes;
    musicPlayer.Init("audio\\music.cfg", code, &cursor, end);

    // The track records are the bank's sample records, in table order up to
    // the first empty one.
    musicTrackCount = 0;
    for (int32_t i = 0; i < musicPlayer.trackCount && musicPlayer.tracks[i].path[0]; ++i) {
        QoMusicTrack& track = musicPlayer.tracks[i];
        const int32_t index = QoSoundRegisterSample(track.path, 1);
        track.sample[0] = track.sample[1] = index;
        if (index < 0) {
            QO_WARNING("music.cfg: no engine sample for %s", track.path);
            continue;
        }
        QoSoundSetTrackValue(index, (track.flags & kQoMusicTrackLoop) ? 0 : 1);
        if (index + 1 > musicTrackCount)
            musicTrackCount = index + 1;
    }
    QoSoundRegisterSample(nullptr, 0);
    musicConfigLoaded = 1;
}
