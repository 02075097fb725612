// The sound interface thing: game code's way to the sound system.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"

#include <cstdint>

class SoundInterface : public BaseThing, public IFrameworkEventListener {
public:
    static constexpr int32_t kSmallTableBytes = 512;
    static constexpr int32_t kLargeTableBytes = 108800;

    SoundInterface();
    // Gives the tables back to the framework pool.
    ~SoundInterface() override;
    const char* GetName() const override { return "SoundInterface"; }

    // Joins the framework's listener list with mask 0x4200 and takes its two
    // tables from the framework pool. False when the pool cannot give them.
    bool Init();
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    // Reads the audio configuration file the framework's defaults name. The
    // configuration's keywords are not read yet: the file's name is kept.
    void LoadAudioConfig();

    const char* audioConfigFile = nullptr;
    void* smallTable = nullptr;
    void* largeTable = nullptr;
};
