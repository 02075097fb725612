/*
 * Turns a property index into its name and hands it to the object.
 */
#include "dovidaz/GUI/GUIAnimatable.h"

#include "davade/qofile/qotextutil.h"

void QoSetPropertyByIndex(GUIAnimatable* object, float value, int32_t index) {
    const char* name = QoAnimPropertyName(index);
    if (object && name)
        object->SetPropertyByName(name, value);
}
