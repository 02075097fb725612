// An object that moves itself to or from a binary stream: writing when the
// stream's mode is output (2), reading otherwise, with the same transfers
// in the same order both ways.
#pragma once

class EdStream;

class Serialisable {
public:
    Serialisable() = default;
    Serialisable(const Serialisable&) = default;
    Serialisable& operator=(const Serialisable&) = default;
    virtual ~Serialisable() = default;

    virtual void Serialise(EdStream* stream) = 0;
};
