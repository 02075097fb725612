// GUI files: the GUI's text tree reader and its block-object factory, and
// page collections.
//
// A project file (".gix") is a "gui" block holding a "PageCollections"
// group of "collection" blocks, each with a "Pages" group of "page" blocks;
// pages hold their draw objects in "objects" groups. A library file (by
// default "Library.gil") holds a "LibraryPages" group of pages. Page files
// (".GIP") arrive through "#include".
//
// The factory turns each block keyword into a new GUI object from the GUI
// object pool, in the order of its table; a keyword it does not know (or
// one whose class is not built yet) makes a named group, whose blocks are
// read and then ignored unless an object takes them as one of its lists.
// Objects no list took are deleted when the tree is freed.
//
// Parsers themselves come from the general heap (plain new and delete);
// destroying one tears down the tree it read.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Serialise/TreeParser.h"

#include <cstdint>

class GUIProjectProperties;

class GUIParser : public TreeParser {
public:
    // The root node is named "gui".
    GUIParser();
    ~GUIParser() override;
    GUIParser(const GUIParser&) = delete;
    GUIParser& operator=(const GUIParser&) = delete;

    // The factory: a new object for the keyword; the shared project
    // properties for "ProjectProperties" (when the parser has them); the
    // GUI's bitmap, font or scene list for "bitmap", "font" and "SceneGSC"
    // (the list reads the block's asset); null (a named group) for any
    // other keyword.
    ISerialise* CreateBlockObject(const char* keyword, ISerialise* parent) override;
    // Shared objects stay; the rest are deleted.
    void ReleaseBlockObject(ISerialise* object) override;

    // TreeParser::LoadFile, with CurrentFile naming the file meanwhile.
    int32_t LoadFile(const char* fileName);
    // Deletes every object of the tree that no list took (its owner unset,
    // not shared and not in `kept`), innermost first, then every node below
    // the root.
    void FreeParseTree(const ISerialiseList* kept = nullptr);

    // A new object of the source's class equal to it (its copy
    // constructor); null for classes that are not copied this way.
    static ISerialise* CloneObject(const ISerialise* source);
    // Objects the factory hands out without making them (the GUI thing's
    // project properties, the asset lists): no list takes them and nothing
    // deletes them.
    static bool IsSharedObject(const ISerialise* object);
    // Whether the object is a time event of a clip's timeline.
    static bool IsTimeEventType(const ISerialise* object);
    // The file the reading parser is reading; null outside a read.
    static const char* CurrentFile();

    // The project properties "ProjectProperties" blocks read into; null: a
    // named group.
    GUIProjectProperties* projectProperties = nullptr;
};

// A collection of pages read from a GUI file ("collection"); it owns them.
class PageCollection : public GUIObject {
public:
    PageCollection();
    ~PageCollection() override;
    // Its pages replaced by copies of the source's pages.
    void CopyFrom(const ISerialise* other) override;
    // The group "Pages".
    void SerialiseChildren(ParseNode* node) override;

    // Each page visited; while the visitor goes on, each of its children.
    void Accept(IVisitor* visitor);
    // GUIDrawObject::AcceptInstances on each page.
    void AcceptInstances(IVisitor* visitor);
    // The first page of that name (framework string comparison), or null.
    GUIPage* FindPage(const char* pageName) const;

    // Every page back at frame 0: "gotoframe" 0 down each page, then "init"
    // and one "time" down each, and the keyframes of visible pages updated.
    static void Rewind(PageCollection* collection);

    ISerialiseList pages{this};
};
