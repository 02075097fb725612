// Switching the language and the platform the GUI shows.
#include "davade/pc/qolanguage.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GameGUIThing.h"

namespace {

// Every panel that names a bitmap takes the variant of the name that passes
// the new filter.
class GUILanguageBitmapVisitor : public IVisitor {
public:
    void Visit(GUIObject* object) override {
        if (!object->IsType(kGUITypePanel))
            return;
        auto* panel = dynamic_cast<GUIPanel*>(object);
        const char* name = panel ? panel->bitmapName.CStr() : nullptr;
        if (name && *name)
            panel->FindBitmap(name);
    }
    bool GoOn() override { return true; }
};

}  // namespace

void PlayEngine::SetLanguagePlatform(int32_t language, int32_t platform) {
    // 7 is the PC of the platform words the game passes.
    if (platform == 7)
        platform = kGUIPlatformPc;
    if (language == -1)
        language = QoGetLanguage();
    QoSetLanguage(language);
    g_guiFilter.platform = platform;
    // The library's panels keep theirs.
    if (g_gameGUIThing) {
        GUILanguageBitmapVisitor visitor;
        g_gameGUIThing->AcceptAll(&visitor, false);
    }
    GUI_RefreshBitmapMaterials();
}
