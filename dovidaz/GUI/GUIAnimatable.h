// Objects whose float properties GUI and editor timelines animate: each
// property is set by its name, and the timelines address the names by index
// (QoAnimPropertyNames: "Position X" .. "Frame").
#pragma once

#include <cstdint>

class GUIAnimatable {
public:
    // Sets the property of that name to the value; a name the object does
    // not have is the object's to ignore.
    virtual void SetPropertyByName(const char* name, float value) = 0;

protected:
    GUIAnimatable() = default;
    ~GUIAnimatable() = default;
};

// Hands the name of the property index and the value to the object's
// SetPropertyByName. An index outside 0 to 42, or a null object, does
// nothing.
void QoSetPropertyByIndex(GUIAnimatable* object, float value, int32_t index);
