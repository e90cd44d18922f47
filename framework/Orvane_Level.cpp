// Levels: building, the level script and its hooks, the per-frame passes,
// the unload and the saved form.
#include "Orvane_Level.h"

#include <algorithm>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Engine_SceneGraph.h"
#include "Lua_Script.h"
#include "Math_Vector3D.h"
#include "Math_Vector4D.h"
#include "Orvane_Camera.h"
#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"
#include "Orvane_Jukebox.h"
#include "Orvane_Layer.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_Sprite.h"
#include "Orvane_Viewport.h"

namespace Orvane {

namespace {

// Null when there are no game services, so each caller must test the result before using it.
Engine::SceneGraph* SceneGraph() {
    GameServices* services = GetServices();
    return services ? services->GetSceneGraph() : nullptr;
}

template <class T>
bool Contains(const Core::Vector<Core::Ref<T>>& list, const T* object) {
    // Matches by address only, so two distinct objects with equal contents do not count as
    // duplicates.
    return std::any_of(list.begin(), list.end(), [object](const Core::Ref<T>& entry) { return entry.Get() == object; });
}

// The first entry of that name, or null.
template <class T>
T* FirstNamed(const Core::Vector<Core::Ref<T>>& list, const std::string& name) {
    // A linear search in list order; with duplicate names, the lowest index wins.
    for (const auto& entry : list) {
        if (entry->GetName() == name) return entry.Get();
    }
    return nullptr;
}

}  // namespace

// The handle exists from construction on, so scripts can name the level before it is built.
Level::Level() : handle_(ObjectHandles::RegisterNew(this)) {}

// Nothing finds a level that is being destroyed.
Level::~Level() {
    ObjectHandles::Unregister(handle_);
    // Unload returns at once when the level was already unloaded, so an earlier Unload makes this
    // a no-op.
    Unload();
}

template <class... Args>
void Level::RunHook(const char* name, const Args&... args) {
    // Without a script, or once it has finished, hooks do nothing.
    if (IsScriptRunning()) script_->CallHook(name, args...);
}

void Level::OnStart() { RunHook("OnStart"); }
void Level::OnEnd() { RunHook("OnEnd"); }
void Level::Update(float dt) { RunHook("Update", dt); }

// ---------------------------------------------------------------- building

bool Level::AddLayer(Layer* layer) {
    // A layer listed twice would be updated twice a frame.
    if (!layer || Contains(layers_, layer)) return false;
    // The index is the list size before the push, so it matches the layer's position: the first
    // layer gets 0, the third gets 2.
    layer->SetIndex(static_cast<uint32_t>(layers_.size()));
    layers_.emplace_back(layer);
    // Without a scene graph the layer is still listed but its group hangs nowhere.
    if (Engine::SceneGraph* sceneGraph = SceneGraph()) sceneGraph->AddChild(layer->GetGroup());
    return true;
}

void Level::AddViewport(Viewport* viewport) {
    if (viewport && !Contains(viewports_, viewport)) viewports_.emplace_back(viewport);
}

void Level::RemoveViewport(Viewport* viewport) {
    auto it = std::find_if(viewports_.begin(), viewports_.end(),
                           [viewport](const Core::Ref<Viewport>& entry) { return entry.Get() == viewport; });
    // Only the first match goes; a viewport not in the list is ignored.
    if (it != viewports_.end()) viewports_.erase(it);
}

Layer* Level::GetLayer(int32_t index) const {
    // For example, with 3 layers both index 3 and index -1 give null.
    return index >= 0 && index < GetLayersCount() ? layers_[static_cast<std::size_t>(index)].Get() : nullptr;
}

Layer* Level::GetLayerByName(const std::string& name) const { return FirstNamed(layers_, name); }

Viewport* Level::GetViewport(int32_t index) const {
    return index >= 0 && index < GetViewportsCount() ? viewports_[static_cast<std::size_t>(index)].Get() : nullptr;
}

Viewport* Level::GetViewportByName(const std::string& name) const { return FirstNamed(viewports_, name); }

void Level::SetJukeBox(JukeBox* jukeBox) { jukeBox_ = jukeBox; }

void Level::GetGameObjects(std::vector<GameObject*>& list) const {
    list.clear();
    std::vector<GameObject*> objects;
    // A scratch vector is filled by each layer and appended, keeping layer order in the result.
    for (const auto& layer : layers_) {
        layer->GetGameObjects(objects);
        list.insert(list.end(), objects.begin(), objects.end());
    }
}

void Level::GetGameObjectsByName(const std::string& name, std::vector<GameObject*>& list) const {
    list.clear();
    std::vector<GameObject*> objects;
    for (const auto& layer : layers_) {
        layer->GetGameObjectsByName(name, objects);
        list.insert(list.end(), objects.begin(), objects.end());
    }
}

void GetCurrentLevelObjectsByName(const std::string& name, std::vector<GameObject*>& list) {
    list.clear();
    GameServices* services = GetServices();
    // With no services or no current level, the cleared list stays empty.
    if (Level* level = services ? services->GetCurrentLevel() : nullptr) level->GetGameObjectsByName(name, list);
}

// ---------------------------------------------------------------- script

bool Level::IsScriptRunning() const { return script_ && !script_->IsFinished(); }

bool Level::AttachScript() {
    std::string path;
    // On a failed path lookup or a non-script file, no script is created and nothing runs.
    if (!GetScriptPath(scriptFileName_, path) || !IsScriptFile(path)) return false;
    // An existing script is reused, so calling this again loads the file into the same script.
    if (!script_) script_ = LuaScript::Create();
    lua_State* thread = script_->GetThread();
    PushToScript(thread);
    // "self" is set before the file loads, so the file's top-level code can already use it.
    lua_setfield(thread, LUA_GLOBALSINDEX, "self");
    script_->LoadFile(path.c_str());
    // Goes through RunHook, so "Constructor" runs only while the script is running after LoadFile.
    RunHook("Constructor");
    return true;
}

bool Level::AddManagedObject(Core::Object* object, const std::string& name) {
    // The level passes itself as owner.
    return managedObjects_.Add(object, name, this);
}

// ---------------------------------------------------------------- passes

void Level::UpdatePass(float dt) {
    Update(dt);
    // Hooks may add layers: walk by index over references.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        // A counted copy keeps this layer alive through its Update, even if a hook changes the
        // list; layers added during the loop are updated in this same pass.
        Core::Ref<Layer> layer = layers_[i];
        layer->Update(dt);
    }
    // A listener camera outside every layer has no depth: it is left alone.
    Camera* camera = Camera::GetActiveListener();
    Layer* cameraLayer = camera ? camera->GetLayer() : nullptr;
    GameServices* services = GetServices();
    if (cameraLayer && services) {
        const Math::Vector2D& position = camera->GetPosition();
        // The listener's depth is its layer's z order, for example (10, 20, 3) for a camera at
        // (10, 20) in a layer of z order 3.
        services->SetListenerPosition(Math::Vector3D(position.x, position.y, cameraLayer->GetZOrder()));
    }
    if (jukeBox_) {
        // The local reference keeps the juke box alive even if its Update leads to jukeBox_ being
        // replaced or reset.
        Core::Ref<JukeBox> jukeBox = jukeBox_;
        jukeBox->Update(dt);
    }
}

void Level::PreUpdatePass(float dt) {
    // The same walk by index over counted copies as in UpdatePass, for the same reason.
    for (std::size_t i = 0; i < layers_.size(); ++i) Core::Ref<Layer>(layers_[i])->PreUpdate(dt);
}

void Level::PostUpdatePass(float dt) {
    for (std::size_t i = 0; i < layers_.size(); ++i) Core::Ref<Layer>(layers_[i])->PostUpdate(dt);
}

void Level::SyncTransformsPass() {
    for (const auto& layer : layers_) layer->SyncTransforms();
}

bool Level::NeedsScreenClear(int32_t displayWidth, int32_t displayHeight) const {
    if (!clearBackBuffer_) return false;
    for (const Core::Ref<Viewport>& viewport : viewports_) {
        // The sums are done in 64 bits so that a large x plus width cannot overflow int32. For
        // example, a viewport at (0,0) sized 800x600 with a camera covers an 800x600 display, so
        // no clear is needed.
        const bool covers = viewport->GetX() <= 0 && viewport->GetY() <= 0 &&
                            int64_t{viewport->GetX()} + viewport->GetWidth() >= displayWidth &&
                            int64_t{viewport->GetY()} + viewport->GetHeight() >= displayHeight;
        // A covering viewport without a camera does not count as covering.
        if (covers && viewport->GetCamera()) return false;
    }
    return true;
}

void Level::RenderViewports(float dt) {
    Engine::SceneGraph* sceneGraph = SceneGraph();
    // The view count is set once before drawing; each viewport then gets its own view index.
    if (sceneGraph) sceneGraph->SetViewCount(GetViewportsCount());
    for (std::size_t i = 0; i < viewports_.size(); ++i) {
        if (sceneGraph) sceneGraph->SetViewIndex(static_cast<int32_t>(i));
        // The counted copy keeps the viewport alive while it renders.
        Core::Ref<Viewport>(viewports_[i])->Render(dt);
    }
}

void Level::EndPass() {
    // Walks by index over counted copies, like the update passes.
    for (std::size_t i = 0; i < layers_.size(); ++i) Core::Ref<Layer>(layers_[i])->EndAll();
}

void Level::Unload() {
    if (unloaded_) return;
    // The flag is set before any work, so a re-entrant call made during the steps below returns at
    // once.
    unloaded_ = true;
    Core::Vector<Core::Ref<Layer>> layers;
    // After the swap, layers_ is empty while the layers release their objects. The local
    // references keep the layers alive until the end, so their groups can still be taken off the
    // scene graph below.
    layers.swap(layers_);
    for (const auto& layer : layers) layer->ReleaseAll();
    viewports_.clear();
    if (jukeBox_) {
        jukeBox_->StopMusic();
        jukeBox_.Reset();
    }
    // The root is emptied only for the game's current level: a level that
    // is not current (one read from a damaged saved game) takes only its own
    // layers' groups away.
    if (Engine::SceneGraph* sceneGraph = SceneGraph()) {
        GameServices* services = GetServices();
        // services is not null here: SceneGraph() returns a graph only when services exist.
        if (services->GetCurrentLevel() == this) {
            sceneGraph->RemoveAllChildren();
        } else {
            for (const auto& layer : layers) sceneGraph->RemoveChild(layer->GetGroup());
        }
    }
    // The script is removed first, then the managed objects are emptied.
    RemoveScript(script_);
    managedObjects_.Clear();
}

// ---------------------------------------------------------------- saved form

void Level::Save(Core::File& file) {
    // Load reads these fields in exactly this order; a change here must be made there too.
    file.WriteInt32(GetLayersCount());
    for (const auto& layer : layers_) file.WriteObject(layer.Get());
    file.WriteInt32(GetViewportsCount());
    for (const auto& viewport : viewports_) file.WriteObject(viewport.Get());
    const float rgba[4] = {clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a};
    Math::WriteFloat4(file, rgba);
    Core::WriteString(file, name_);
    file.WriteObject(jukeBox_.Get());
    file.WriteBool(unloaded_);
    file.WriteBool(clearBackBuffer_);
    // Without a script the name is saved empty, so a level whose script never attached reloads
    // without one.
    Core::WriteString(file, script_ ? scriptFileName_ : std::string());
    std::vector<GameObject*> objects;
    GetGameObjects(objects);
    for (GameObject* object : objects) {
        // Only sprites write records, in GetGameObjects order; Load walks the same order to read
        // them back.
        if (auto* sprite = dynamic_cast<Sprite*>(object)) sprite->SaveCollisionReferences(file);
    }
    // The managed records and the "Save" data are written only while the script runs. Load reads
    // them only when it can restart the script.
    if (IsScriptRunning()) {
        for (const auto& object : managedObjects_.Objects()) object->Save(file);
        script_->CallHook("Save");
    }
}

void Level::ReadLayers(Core::File& file) {
    int32_t count = 0;
    if (!file.ReadCount(count, 1)) return;
    // An object of the wrong class casts to null, and AddLayer refuses it; the loop stops once the
    // file has failed.
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) AddLayer(dynamic_cast<Layer*>(file.ReadObject()));
}

void Level::ReadViewports(Core::File& file) {
    int32_t count = 0;
    if (!file.ReadCount(count, 1)) return;
    // The same rule as ReadLayers, applied to viewports.
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) AddViewport(dynamic_cast<Viewport*>(file.ReadObject()));
}

void Level::Load(Core::File& file) {
    ReadLayers(file);
    ReadViewports(file);
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Math::ReadFloat4(file, rgba);
    clearColor_ = Renderer::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    Core::ReadString(file, name_);
    Core::ReadCountedReference(file, jukeBox_);
    // The flag is read into a local rather than into unloaded_. Setting unloaded_ here would make
    // the Unload below return without doing anything.
    const bool unloaded = file.ReadBool();
    clearBackBuffer_ = file.ReadBool();
    Core::ReadString(file, scriptFileName_);
    // On a failed read, whatever has been read so far stays.
    if (file.HasFailed()) return;
    // A level saved after its unload held nothing; it comes back unloaded.
    if (unloaded) {
        Unload();
        return;
    }

    // Static results name objects of the whole level, dynamic ones objects
    // of the sprite's own layer.
    std::vector<GameObject*> objects;
    // The object list is built exactly as Save built it, so each sprite reads its own records.
    GetGameObjects(objects);
    for (GameObject* object : objects) {
        auto* sprite = dynamic_cast<Sprite*>(object);
        if (!sprite) continue;
        Layer* layer = sprite->GetLayer();
        sprite->LoadCollisionReferences(file, [&](uint32_t id, bool staticResult) -> GameObject* {
            for (GameObject* candidate : objects) {
                // The first object with the id wins. A dynamic result also needs the candidate to
                // be in the sprite's layer; otherwise null is returned.
                if (candidate->GetID() == id && (staticResult || candidate->GetLayer() == layer)) return candidate;
            }
            return nullptr;
        });
    }
    // A level saved without a script has no further records to read.
    if (scriptFileName_.empty() || file.HasFailed()) return;
    // The records that follow were written by the running script: a script
    // that cannot be started would read them out of step.
    if (!AttachScript() || !IsScriptRunning()) {
        // Marking the file failed lets the caller see that the rest of the data was not read.
        file.SetFailed();
        return;
    }
    // A copy, so a Load that adds managed objects does not change the list being walked.
    const Core::Vector<Core::Ref<Core::Object>> managed = managedObjects_.Objects();
    for (const auto& object : managed) {
        // Null entries are skipped and read nothing.
        if (object) object->Load(file);
    }
    script_->CallHook("Load");
}

// The factory is registered under the same name GetClassName returns, which is how the saved form
// recreates levels.
CORE_REGISTER_CLASS("Orvane::Level", []() { return new (CORE_HERE) Level(); })

}  // namespace Orvane
