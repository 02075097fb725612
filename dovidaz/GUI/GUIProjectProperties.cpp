#include "dovidaz/GUI/GUIProjectProperties.h"

void GUIProjectProperties_CopyLists(GUIProjectProperties* target,
                                    const GUIProjectProperties& source) {
    target->languages.CopySettings(source.languages);
    target->platforms.CopySettings(source.platforms);
    target->flags = source.flags;
}
