#pragma once
// Orvane::Level: one screen or stage of the game. It holds its layers (in
// index order), its viewports (in drawing order), a clear colour, a name,
// an optional juke box for its music, an optional level script and the
// objects that script hands it. The game holds exactly one current level
// and runs its passes once a frame:
//
//   UpdatePass(dt)        the level's Update (script "Update"), each layer's
//                         Update, the sound listener at the active camera,
//                         the juke box's Update
//   PreUpdatePass(dt)     each layer's PreUpdate
//   PostUpdatePass(dt)    each layer's PostUpdate
//   (physics, collision, post-collision, network)
//   SyncTransformsPass()  each layer's SyncTransforms
//   (scene graph update, clear)
//   RenderViewports(dt)   each viewport renders, with the scene graph told
//                         how many views there are and which one is drawn
//
// At its end the game calls EndPass (every object's OnEnd), OnEnd, then
// Unload (once: layers release their objects, lists emptied, music stopped,
// the scene graph's root emptied, script and managed objects dropped).
//
// Saved form (little-endian; objects as references): layer count and
// layers; viewport count and viewports; clear colour (4 floats); name; juke
// box; unloaded byte, clear-back-buffer byte; script file name (empty
// without a script); every sprite's collision references (layers in index
// order, objects in id order); when the script runs, each managed object's
// record and the script's "Save" data. An empty unnamed level is 35 bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Orvane_ManagedObjects.h"
#include "Renderer_Color.h"

namespace Orvane {

class GameObject;
class JukeBox;
class Layer;
class Viewport;

class Level : public Core::Object {
public:
    Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    // Unload.
    ~Level() override;

    LuaScript* GetScript() override { return script_; }
    void PushToScript(lua_State* state) override;  // "Level"
    void Save(Core::File& file) override;
    // Reads the saved form into a level the class registry made: layers and
    // viewports that are not of their class, or that appear twice, are left
    // out.
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Level"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Level)); }

    // Hooks: the level script's "OnStart", "OnEnd" and "Update"(dt) while
    // the script runs. Level classes of the game replace them.
    virtual void OnStart();
    virtual void OnEnd();
    virtual void Update(float dt);

    int32_t GetHandle() const { return handle_; }

    // ---- Building
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }
    const std::string& GetNameRef() const { return name_; }
    void SetClearColor(const Renderer::Color& color) { clearColor_ = color; }
    const Renderer::Color& GetClearColor() const { return clearColor_; }
    void SetClearBackBuffer(bool clear) { clearBackBuffer_ = clear; }
    bool GetClearBackBuffer() const { return clearBackBuffer_; }
    // Whether the frame clears the screen before the views: the flag is set
    // and no view clears the whole display itself (a viewport with a camera
    // over all of it clears its rectangle, which would cover that clear).
    bool NeedsScreenClear(int32_t displayWidth, int32_t displayHeight) const;
    // Gives the layer the next index, keeps it and hangs its group on the
    // scene graph's root. Refuses null and a layer already in the level.
    bool AddLayer(Layer* layer);
    // Ignores null and a viewport already in the list.
    void AddViewport(Viewport* viewport);
    // Removes the first entry that is this viewport.
    void RemoveViewport(Viewport* viewport);
    int32_t GetLayersCount() const { return static_cast<int32_t>(layers_.size()); }
    // Null outside the list (or for an unknown name: the first of the name).
    Layer* GetLayer(int32_t index) const;
    Layer* GetLayerByName(const std::string& name) const;
    int32_t GetViewportsCount() const { return static_cast<int32_t>(viewports_.size()); }
    Viewport* GetViewport(int32_t index) const;
    Viewport* GetViewportByName(const std::string& name) const;
    void SetJukeBox(JukeBox* jukeBox);
    JukeBox* GetJukeBox() const { return jukeBox_.Get(); }
    // The started objects of every layer, layers in index order, each
    // layer's in id order (the list is emptied first).
    void GetGameObjects(std::vector<GameObject*>& list) const;
    // The objects of that name, layer by layer (the list is emptied first).
    void GetGameObjectsByName(const std::string& name, std::vector<GameObject*>& list) const;

    // ---- Script
    void SetScriptFileName(const std::string& name) { scriptFileName_ = name; }
    const std::string& GetScriptFileName() const { return scriptFileName_; }
    // Makes the script (when there is none), sets "self", runs the file
    // named by the script file name under "\Resources\Scripts\" and its
    // "Constructor". False (nothing run) for a name that is not a plain name
    // of an existing file.
    bool AttachScript();
    bool IsScriptRunning() const;
    // Owned (counted) until Unload, saved with the level, known to the
    // script by name. Refuses null, the level itself and an object already
    // managed here.
    bool AddManagedObject(Core::Object* object, const std::string& name);
    int32_t GetManagedObjectsCount() const { return static_cast<int32_t>(managedObjects_.Size()); }

    // ---- Per-frame passes
    void UpdatePass(float dt);
    void PreUpdatePass(float dt);
    void PostUpdatePass(float dt);
    void SyncTransformsPass();
    void RenderViewports(float dt);
    // OnEnd of every started object.
    void EndPass();
    // Once: see the file comment.
    void Unload();
    bool IsUnloaded() const { return unloaded_; }

private:
    // A loaded layer or viewport reference of its class, not yet listed.
    void ReadLayers(Core::File& file);
    void ReadViewports(Core::File& file);
    // Runs a hook of the level script while it runs.
    template <class... Args>
    void RunHook(const char* name, const Args&... args);

    int32_t handle_ = 0;
    LuaScript* script_ = nullptr;
    ManagedObjects managedObjects_;
    std::string scriptFileName_;
    Core::Vector<Core::Ref<Layer>> layers_;
    Core::Vector<Core::Ref<Viewport>> viewports_;
    Renderer::Color clearColor_{0.0f, 0.0f, 0.0f, 1.0f};
    std::string name_;
    Core::Ref<JukeBox> jukeBox_;
    bool unloaded_ = false;
    bool clearBackBuffer_ = false;
};

// The objects of that name in every layer of the current level (the list
// is emptied first; it stays empty between levels).
void GetCurrentLevelObjectsByName(const std::string& name, std::vector<GameObject*>& list);

}  // namespace Orvane
