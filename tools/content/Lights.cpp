// "lights" blocks: a lighting layer file of RTL lights and fog volumes,
// made with the game's own "Light" and "Fog" classes in a level-editor scene
// and written by the level editor's writer, as the level load reads it back.
//   begin lights <path>              e.g. levels/yard/Yard_LIGHTING.LED
//   light <type> <x y z> <dx dy dz> <r g b> <inner outer>
//       type 1 to 9 (1 ambient region, 2 point, 4 directional, 5 global,
//       ...); the direction is the way the light travels; colours 0 to 255
//   fog <x y z> <range> <r g b> <start end>
//   fogregion <x y z> <inner outer> <r g b> <near far> <density>
//       a post-effect region of fog ("PostEffect", group 6)
//   colourregion <x y z> <inner outer> <brightness contrast saturation gamma>
//       a post-effect region of colour processing ("PostEffect", group 3)
//   deferredlight <name> <x y z> <r g b> <inner outer> <intensity>
//       a point light the renderer draws ("DeferredLight"); colours 0 to 255
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/DynamicLightParams.h"
#include "dovidaz/Effects/PostEffects.h"
#include "dovidaz/Effects/RtlEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Support/Misc/StringMemory.h"
#include "tools/content/Builders.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace content {

namespace {

// Turns one lights block into the bytes of a lighting layer file. BuildLights checks the lines,
// sets up a temporary LightsScene, and for each line validates the numbers before asking the scene
// for a new object and filling in its fields. When the last line is done, Write has the level
// editor serialise the scene's "_lighting" layer into memory, and the result goes into the Files
// set under the block's name. The scene works through process-wide globals (pools, class registry,
// level editor), which its constructor takes over and its destructor resets, so it has to outlive
// every object pointer it hands out.
constexpr int32_t kLightsSlot = 1;
// Largest magnitude accepted for a coordinate, radius or other plain number, compared with the
// absolute value, so exactly 10000 and -10000 still pass.
constexpr float kLightsFar = 10000.0f;

// Returns false in every case, so a caller can fail with a single return statement. A null error
// is allowed and drops the message.
bool LightsFail(const Where& at, const std::string& reason, Error* error) {
    if (error)
        *error = {at, reason};
    return false;
}

// The fog volumes are not placeables: the game's fog class lists none. The
// writer here walks the scene table's fog volumes in use.
class LightsFogWriter : public FogHelper {
public:
    // Steps through the table without keeping any state: the previous pointer's offset in the fogs
    // array gives the index to resume from. With previous at fogs[4] the search starts at 5; with
    // null it starts at 0. Null comes back when no used entry is left, or when the slot has no
    // table.
    void* NextObject(void* previous, void*) override {
        RTL_TABLE* t = RTL_GetSceneTable(kLightsSlot);
        if (!t)
            return nullptr;
        int32_t i = previous ? int32_t(static_cast<RTL_FOG*>(previous) - t->fogs) + 1 : 0;
        for (; i < kRtlFogs; ++i)
            if (t->fogs[i].inUse)
                return &t->fogs[i];
        return nullptr;
    }
    // Has to agree with the number of entries NextObject yields, so both look at the table of the
    // same slot.
    int32_t CountObjects(void*) override { return rtlCountFogs(RTL_GetSceneTable(kLightsSlot)); }
};

// The editor classes and one scene while it lives; everything is let go of
// again at the end through the modules' own reset functions.
class LightsScene {
public:
    // Each failing step returns early and leaves ok_ false. The object still counts as constructed
    // then, so the destructor runs and has to cope with a half-built scene.
    LightsScene() : pool_("content tool: lights") {
        // The three pools are saved before anything can fail, since the destructor puts them back
        // on every path. The string pool is saved as well, although this constructor does not
        // assign it directly.
        savedFrameworkPool_ = g_frameworkPool;
        savedNodePool_ = CMListBase::GetDefaultNodePool();
        savedStringPool_ = GetStringMemoryManager();
        block_.reset(new uint8_t[kRegion]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block_.get());
        uintptr_t end = cursor + kRegion;
        if (!pool_.CarveRegion(&cursor, &end, kRegion - 16))
            return;
        pool_.Init();
        // The pools are switched before the classes are registered and the managers made, so that
        // framework and list-node allocations from here on come out of block_.
        g_frameworkPool = &pool_;
        CMListBase::SetDefaultNodePool(&pool_);
        tables_.reset(new uint8_t[kTables]);
        uintptr_t at = reinterpret_cast<uintptr_t>(tables_.get());
        // The registry's tables live in tables_, apart from the pool, so that buffer must stay
        // allocated until the registry has been reset.
        if (!g_edClassRegistry.Init(&at, at + kTables, kEdClassCapacity, kEdTypeCapacity,
                                    kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity))
            return;
        g_edClassRegistry.RegisterBuiltInTypes();
        g_levelEditor.placeables = nullptr;
        // Registration needs the built-in types in place first. The chain stops at the first class
        // that fails, and the scene then stays unusable.
        if (!Placeable::RegisterClass() || !RTLHelper::Instance()->RegisterClass(nullptr) ||
            !fogWriter_.RegisterClass() || !PostEffectHelper::Instance()->RegisterClass() ||
            !QoDynamicLightEditor::Instance()->Register())
            return;
        // Each manager is built on the ThingManager and then hooked into it by pointer. The
        // unique_ptrs here own them; the pointers inside things_ are plain links that the
        // destructor clears by hand.
        things_ = std::make_unique<ThingManager>("content tool: lights", 2);
        manager_ = std::make_unique<RTLManager>(things_.get());
        things_->rtlManager = manager_.get();
        regions_ = std::make_unique<PostEffectManager>(things_.get());
        things_->postEffectManager = regions_.get();
        deferred_ = std::make_unique<DynamicLightManager>(things_.get());
        things_->dynamicLightManager = deferred_.get();
        // Makes this ThingManager the owner of the slot that NewLight, NewFog and the other makers
        // name in their create arguments, so it has to be set before the first of them is called.
        g_levelEditor.scenes[kLightsSlot].owner = things_.get();
        g_levelEditor.AddSceneRecord(things_.get());
        g_levelEditor.editors.InsertAfter(&g_classEditor, nullptr);
        ok_ = true;
    }
    // Teardown runs roughly backwards: unlink from the level editor, destroy the managers, reset
    // the modules, and restore the saved pools last so that no reset can overwrite them.
    ~LightsScene() {
        // After an early return from the constructor the class editor was not inserted, hence the
        // test before removing it.
        if (g_levelEditor.editors.Contains(&g_classEditor))
            g_levelEditor.editors.Remove(&g_classEditor);
        // things_ is null when setup stopped before the managers were made; there is then no scene
        // record or owner to undo.
        if (things_) {
            g_levelEditor.RemoveSceneRecord(things_.get());
            g_levelEditor.scenes[kLightsSlot].owner = nullptr;
            things_->rtlManager = nullptr;
            things_->postEffectManager = nullptr;
            things_->dynamicLightManager = nullptr;
        }
        // The engine lights the objects made go back to the engine's pool.
        deferred_.reset();
        regions_.reset();
        manager_.reset();
        // Goes after the three managers, which were constructed with a pointer to it.
        things_.reset();
        RtlEditorResetForTests();
        PostEffectsResetForTests();
        DynamicLightEditorResetForTests();
        DynamicLightParamsResetForTests();
        rtlResetForTests();
        EdClassRegistryResetForTests();
        LevelEditorResetForTests();
        FrameworkMemoryResetForTests();
        g_frameworkPool = savedFrameworkPool_;
        CMListBase::SetDefaultNodePool(savedNodePool_);
        SetStringMemoryManager(savedStringPool_);
    }
    LightsScene(const LightsScene&) = delete;
    LightsScene& operator=(const LightsScene&) = delete;

    bool Ok() const { return ok_; }

    // Makes a light object in the scene and returns its inner RTL_LIGHT for the caller to fill, or
    // null when no object could be made. The container stays with the scene.
    RTL_LIGHT* NewLight() {
        ObjectCreateArgs args{1, kLightsSlot, nullptr};
        void* made = RTLHelper::Instance()->CreateObject(nullptr, 0, 0, nullptr, &args);
        // The void pointer is taken as a PlaceableBase and then cast down one class at a time,
        // which lets the compiler adjust the address at each step. A direct cast from void* to
        // RTL_CONTAINER would skip those adjustments.
        auto* c = made ? static_cast<RTL_CONTAINER*>(
                             static_cast<Placeable*>(static_cast<PlaceableBase*>(made)))
                       : nullptr;
        if (c) {
            char name[32];
            // The counter rises before use and just for lights that were made, so the names run
            // Light1, Light2 and so on without gaps.
            std::snprintf(name, sizeof name, "Light%d", int(++lights_));
            c->SetName(name);
        }
        return c ? c->light : nullptr;
    }
    RTL_FOG* NewFog() {
        ObjectCreateArgs args{1, kLightsSlot, nullptr};
        // A fog volume is a bare table entry, not a placeable, so one cast is enough and it gets
        // no name.
        return static_cast<RTL_FOG*>(fogWriter_.CreateObject(nullptr, 0, 0, nullptr, &args));
    }

    // A post-effect region of the group with the defaults, named by its
    // group and number.
    PostEffectRecord* NewRegion(int32_t group) {
        ObjectCreateArgs args{1, kLightsSlot, nullptr};
        void* made = PostEffectHelper::Instance()->CreateObject(nullptr, 0, 0, nullptr, &args);
        auto* o = made ? static_cast<PostEffectObject*>(
                             static_cast<Placeable*>(static_cast<PlaceableBase*>(made)))
                       : nullptr;
        if (!o)
            return nullptr;
        char name[48];
        // The number is shared by both groups: a fog region followed by a colour region get 1 and
        // 2, not 1 and 1. The group also indexes the name table, so it must be a valid entry
        // there.
        std::snprintf(name, sizeof name, "%s%d", kPostEffectViewNames[group], int(++regions));
        o->SetName(name);
        o->record->type = group;
        return o->record;
    }

    // A dynamic light of the name with its engine light; null when none can
    // be made.
    QoDynamicLight* NewDeferredLight(const std::string& name) {
        ObjectCreateArgs args{1, kLightsSlot, nullptr};
        // Null is tested on the converted object. The caller gets the engine light to fill in,
        // while the name is set on the editor object around it.
        DynamicLightObject* o = DynamicLight_Object(
            QoDynamicLightEditor::Instance()->CreateObject(nullptr, 0, 0, nullptr, &args));
        if (!o)
            return nullptr;
        o->SetName(name.c_str());
        return o->engineLight;
    }

    // Serialises into a fixed buffer through a memory file and returns the used part, or an empty
    // vector on any failure. Call it after all objects have been filled in.
    std::vector<uint8_t> Write() {
        std::vector<uint8_t> space(kFile);
        const int32_t handle = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
        if (handle <= 0)
            return {};
        // The current slot is a level editor global, so it is switched to this scene for the write
        // and put back afterwards.
        const int32_t current = g_levelEditor.currentSceneSlot;
        g_levelEditor.currentSceneSlot = kLightsSlot;
        {
            EdFileOutputStream out;
            out.Open(handle);
            // The two filters limit the output to this scene's slot and to the "_lighting" layer.
            out.sceneFilter = kLightsSlot;
            out.layerFilter = g_edClassRegistry.FindLayerIndex("_lighting");
            ObjectCreateArgs args{1, kLightsSlot, nullptr};
            g_levelEditor.WriteSections(&out, &args);
            out.Close();
        }
        g_levelEditor.currentSceneSlot = current;
        // The write position gives the length of the data, so it has to be read before the handle
        // is closed.
        const int64_t size = QoFileTell(handle);
        QoFileClose(handle);
        // A file that fills the buffer completely counts as a failure, because it could not be
        // told from one that was cut short. The largest result is therefore 262143 bytes.
        if (size <= 0 || size >= int64_t(space.size()))
            return {};
        space.resize(size_t(size));
        return space;
    }

private:
    static constexpr uint32_t kRegion = 0x100000;
    static constexpr uintptr_t kTables = 0x40000;
    static constexpr size_t kFile = 0x40000;

    MemoryManager pool_;
    MemoryManager* savedFrameworkPool_ = nullptr;
    MemoryManager* savedNodePool_ = nullptr;
    MemoryManager* savedStringPool_ = nullptr;
    // Backing memory of pool_; whatever is allocated from the pool points into it.
    std::unique_ptr<uint8_t[]> block_;
    std::unique_ptr<uint8_t[]> tables_;
    std::unique_ptr<ThingManager> things_;
    std::unique_ptr<RTLManager> manager_;
    std::unique_ptr<PostEffectManager> regions_;
    std::unique_ptr<DynamicLightManager> deferred_;
    int32_t regions = 0;
    // Held by the scene itself, whereas the other editor classes are reached through their shared
    // instances.
    LightsFogWriter fogWriter_;
    int32_t lights_ = 0;
    bool ok_ = false;
};

void LightsIdentity(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace

bool BuildLights(const Block& block, Files& files, Error* error) {
    // The counts are the words after the keyword. Deferredlight is the one row marked false in the
    // fourth column, and the one whose first word is a name instead of a number.
    static const KeywordRule rules[] = {
        {"light", 12, 12, true, true},          {"fog", 9, 9, true, true},
        {"fogregion", 11, 11, true, true},      {"colourregion", 9, 9, true, true},
        {"deferredlight", 10, 10, false, true},
    };
    if (!CheckLines(block, rules, sizeof rules / sizeof rules[0], error))
        return false;
    if (block.name.empty())
        return LightsFail(block.at, "a lights block names the file it writes", error);
    // Created after the cheap checks. Every return below destroys it, which resets the globals on
    // the error paths too.
    LightsScene scene;
    if (!scene.Ok())
        return LightsFail(block.at, "the lighting classes could not be set up", error);
    for (const Line& l : block.lines) {
        // Sized for the longest line, a light with its 12 numbers; the indices mean something
        // different for each keyword.
        float v[12];
        if (l.keyword == "fogregion" || l.keyword == "colourregion") {
            const bool fog = l.keyword == "fogregion";
            const int32_t n = fog ? 11 : 9;
            if (!ReadNumbers(l, 0, n, v, error))
                return false;
            for (int i = 0; i < n; ++i)
                if (std::fabs(v[i]) > kLightsFar)
                    return LightsFail(l.at, "a region's numbers are within 10000", error);
            // Written as negated comparisons so that a NaN radius fails as well. Equal radii are
            // refused: 5 and 5 is an error, 0 and 5 is fine.
            if (!(v[3] >= 0.0f) || !(v[4] > v[3]))
                return LightsFail(l.at, "a region's radii are 0 or more, inner below outer", error);
            if (fog)
                for (int i = 5; i < 8; ++i)
                    if (v[i] < 0.0f || v[i] > 255.0f)
                        return LightsFail(l.at, "a fog region's colour is 0 to 255", error);
            // The object is made after the line has passed its checks. A null result is reported
            // as the layer being full.
            PostEffectRecord* r = scene.NewRegion(fog ? kPostGroupFog : kPostGroupColour);
            if (!r)
                return LightsFail(l.at, "a lighting layer holds at most 32 regions", error);
            for (int i = 0; i < 3; ++i)
                r->position[i] = v[i];
            r->positionW = 1.0f;
            r->innerRadius = v[3];
            r->outerRadius = v[4];
            if (fog) {
                // Packed with red in the lowest byte and full alpha on top, fractions dropped: 255
                // 128 0 becomes 0xFF0080FF.
                r->fog.colour =
                    0xFF000000u | uint32_t(v[5]) | (uint32_t(v[6]) << 8) | (uint32_t(v[7]) << 16);
                r->fog.fogNear = v[8];
                r->fog.fogFar = v[9];
                r->fog.density = v[10];
                // The record has two density fields, and the line's single value goes into both.
                r->fog.densityWii = v[10];
            } else {
                r->colour.brightness = v[5];
                r->colour.contrast = v[6];
                r->colour.saturation = v[7];
                r->colour.gamma = v[8];
            }
            continue;
        }
        if (l.keyword == "deferredlight") {
            // Reading starts at word 1, past the name, so v[0] to v[2] is the position, v[3] to
            // v[5] the colour, v[6] and v[7] the radii and v[8] the intensity.
            if (!ReadNumbers(l, 1, 9, v, error))
                return false;
            for (int i = 0; i < 9; ++i)
                if (std::fabs(v[i]) > kLightsFar)
                    return LightsFail(l.at, "a deferred light's numbers are within 10000", error);
            for (int i = 3; i < 6; ++i)
                if (v[i] < 0.0f || v[i] > 255.0f)
                    return LightsFail(l.at, "a deferred light's colour is 0 to 255", error);
            if (!(v[6] >= 0.0f) || !(v[7] > v[6]))
                return LightsFail(l.at, "a deferred light's radii are 0 or more, inner below outer",
                                  error);
            if (!(v[8] >= 0.0f))
                return LightsFail(l.at, "a deferred light's intensity is 0 or more", error);
            QoDynamicLight* d = scene.NewDeferredLight(l.words[0]);
            if (!d)
                return LightsFail(l.at, "a lighting layer holds at most 32 deferred lights", error);
            d->position = {v[0], v[1], v[2]};
            // The line has no direction, so the field gets a fixed unit vector pointing straight
            // down.
            d->direction = {0.0f, -1.0f, 0.0f};
            // Diffuse and specular share one colour, scaled from 0-255 to 0-1: 51 becomes 0.2. The
            // intensity below is likewise used for both.
            for (int i = 0; i < 3; ++i)
                d->diffuse[i] = d->specular[i] = v[3 + i] / 255.0f;
            d->innerRadius = v[6];
            d->range = v[7];
            d->intensity = v[8];
            d->specularIntensity = v[8];
            continue;
        }
        if (l.keyword == "light") {
            if (!ReadNumbers(l, 0, 12, v, error))
                return false;
            const int32_t type = int32_t(v[0]);
            // Comparing the truncated value with the original rejects fractions: 2.5 becomes 2,
            // which differs. The type is tested here, so the range loop below starts at 1.
            if (float(type) != v[0] || type < 1 || type > 9)
                return LightsFail(l.at, "a light's type is 1 to 9", error);
            for (int i = 1; i < 12; ++i)
                if (std::fabs(v[i]) > kLightsFar)
                    return LightsFail(l.at, "a light's numbers are within 10000", error);
            for (int i = 7; i < 10; ++i)
                if (v[i] < 0.0f || v[i] > 255.0f)
                    return LightsFail(l.at, "a light's colour is 0 to 255", error);
            // Unlike the regions, a light may have equal inner and outer radii, but neither can be
            // below 0.1.
            if (!(v[10] >= 0.1f) || !(v[11] >= v[10]))
                return LightsFail(l.at, "a light's radii are at least 0.1, inner to outer", error);
            float dir[3] = {v[4], v[5], v[6]};
            const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            // Guards the division by len further down. The components were limited to 10000 above,
            // so the sum of squares cannot overflow.
            if (!(len > 0.0f))
                return LightsFail(l.at, "a light's direction is not zero", error);
            RTL_LIGHT* r = scene.NewLight();
            if (!r)
                return LightsFail(l.at, "a lighting layer holds at most 128 lights", error);
            r->type = uint8_t(type);
            LightsIdentity(r->matrix);
            // Position and direction are stored twice, as plain vectors and in the matrix, and the
            // two copies must match. Elements 8 to 10 take the normalised direction and 12 to 14
            // the position; a direction of 0 -2 0 is stored as 0 -1 0. All three colour fields
            // start out equal.
            for (int i = 0; i < 3; ++i) {
                r->position[i] = v[1 + i];
                r->direction[i] = dir[i] / len;
                r->matrix[8 + i] = r->direction[i];
                r->matrix[12 + i] = r->position[i];
                r->hiColour[i] = r->loColour[i] = r->colour[i] = v[7 + i] / 255.0f;
            }
            r->inner = v[10];
            r->outer = v[11];
        } else {
            // Whatever keyword is left is handled as "fog", relying on CheckLines to have turned
            // away unknown ones.
            if (!ReadNumbers(l, 0, 9, v, error))
                return false;
            for (int i = 0; i < 9; ++i)
                if (std::fabs(v[i]) > kLightsFar)
                    return LightsFail(l.at, "a fog volume's numbers are within 10000", error);
            for (int i = 4; i < 7; ++i)
                if (v[i] < 0.0f || v[i] > 255.0f)
                    return LightsFail(l.at, "a fog volume's colour is 0 to 255", error);
            // Zero is refused here, while a region's inner radius may be 0.
            if (!(v[3] > 0.0f))
                return LightsFail(l.at, "a fog volume's range is above 0", error);
            RTL_FOG* f = scene.NewFog();
            if (!f)
                return LightsFail(l.at, "a lighting layer holds at most 32 fog volumes", error);
            f->centre[0] = v[0];
            f->centre[1] = v[1];
            f->centre[2] = v[2];
            f->range = v[3];
            // Stored as bytes from 0 to 255 with the fraction cut off, so 127.9 becomes 127; the
            // lights above use 0 to 1 floats instead.
            for (int i = 0; i < 3; ++i)
                f->fogColour[i] = uint8_t(v[4 + i]);
            f->fogStart = v[7];
            f->fogEnd = v[8];
        }
    }
    // Reached when every line was accepted, so a bad line leaves files without a partial layer.
    std::vector<uint8_t> bytes = scene.Write();
    if (bytes.empty())
        return LightsFail(block.at, "the lighting layer could not be written", error);
    return files.Put(block.name, std::move(bytes), block.at, error);
}

}  // namespace content
