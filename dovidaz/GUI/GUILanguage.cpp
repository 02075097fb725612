// Switching the language and the platform the GUI shows.
#include "davade/pc/qolanguage.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/GUI/GameGUIThing.h"

void PlayEngine::SetLanguagePlatform(int32_t language, int32_t platform) {
    // 7 is the PC of the platform words the game passes.
    if (platform == 7)
        platform = kGUIPlatformPc;
    if (language == -1)
        language = QoGetLanguage();
    QoSetLanguage(language);
    g_guiFilter.platform = platform;
}
