#include "dovidaz/Sound/SoundInterface.h"

#include "dovidaz/Framework/GameFramework.h"

SoundInterface::SoundInterface() : BaseThing(0x1, 0x1) {}

SoundInterface::~SoundInterface() {
    if (smallTable)
        g_frameworkPool->FreeMem(smallTable, kSmallTableBytes, false);
    if (largeTable)
        g_frameworkPool->FreeMem(largeTable, kLargeTableBytes, false);
}

bool SoundInterface::Init() {
    eventMask = 0x4200;
    if (g_gameFramework)
        g_gameFramework->AddEventListener(this);
    if (!g_frameworkPool)
        return false;
    smallTable = g_frameworkPool->AllocMem(kSmallTableBytes, 4, nullptr);
    largeTable = g_frameworkPool->AllocMem(kLargeTableBytes, 4, nullptr);
    return smallTable && largeTable;
}

int SoundInterface::OnEvent(int32_t, FrameworkEventData*) { return 1; }

void SoundInterface::LoadAudioConfig() {
    audioConfigFile = g_gameFramework ? g_gameFramework->defaults.audioConfigFile : nullptr;
}
