// Application data the game hangs on character definitions and animation
// entries: one class of each kind may be installed; its objects are made by
// the class registry when a definition or entry is created in the editor or
// by code, and read from the object files with them.
#pragma once

class CharAnimEntry;
class CharDef;
class EdClassInfo;

// "Character Definition App Data": the base does nothing.
class CharDefAppData {
public:
    CharDefAppData() = default;
    virtual ~CharDefAppData() = default;
    CharDefAppData(const CharDefAppData&) = delete;
    CharDefAppData& operator=(const CharDefAppData&) = delete;

    // The definition was bound.
    virtual void Bind(CharDef*) {}
    // The definition was loaded.
    virtual void Apply() {}
    // The definition's last hold went.
    virtual void Release() {}
};

// "Character Anim App Data": the base does nothing; it knows its entry.
class CharAnimAppData {
public:
    explicit CharAnimAppData(CharAnimEntry* entry = nullptr) : owner(entry) {}
    virtual ~CharAnimAppData() = default;
    CharAnimAppData(const CharAnimAppData&) = delete;
    CharAnimAppData& operator=(const CharAnimAppData&) = delete;

    virtual void Bind() {}
    virtual void Load() {}
    virtual void Unload() {}

    CharAnimEntry* owner;
};

// Install the game's classes (null: none).
void CharSys_SetDefAppDataClass(EdClassInfo* classInfo);
void CharSys_SetAnimAppDataClass(EdClassInfo* classInfo);
EdClassInfo* CharSys_GetDefAppDataClass();
EdClassInfo* CharSys_GetAnimAppDataClass();
