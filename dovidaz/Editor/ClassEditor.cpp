#include "dovidaz/Editor/ClassEditor.h"

constinit ClassEditor g_classEditor;

bool ClassEditor::Init(uintptr_t* cursor, uintptr_t end, int32_t) {
    EdClassRegistry& registry = g_edClassRegistry;
    if (!registry.Init(cursor, end, kEdClassCapacity, kEdTypeCapacity, kEdAliasCapacity,
                       kEdSpareCapacity, kEdLayerCapacity))
        return false;
    registry.RegisterBuiltInTypes();
    return true;
}
