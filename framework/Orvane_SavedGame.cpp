// Saved games of Orvane::Game: the save and load requests of frame step 3,
// the saved-game record (Save, Load), the atomic write, the guarded load
// that rolls back to a snapshot, and the listing of the Saves folder.
//
// The record, little-endian (object references: presence byte, class name,
// id, the object's data on its first occurrence):
//   asset count, int32, then each collision actor's record
//   collision engine (int32 layer count, then the layers)
//   current level, reference (an Orvane::Level)
//   last frame duration, float64
//   width, height, int32; current, starting, requested level, uint32
//   level change pending, one-way contacts, recording, one byte each
//   HUD; window title (string)
//   active camera, reference (absent without one)
//   next game-object id, int32
//   contact callback is the game's, its data is the game, int32 each
//   physics engine, reference (a Physics2D::PhysicsEngine)
//   random generator state, uint32 (absent in older files: kept as it is;
//     1 to 3 of its bytes fail the file)
#include <algorithm>
#include <cctype>

#include "Collision_CollisionActor.h"
#include "Collision_Engine.h"
#include "Core_File.h"
#include "Gui_HUD.h"
#include "Orvane_Camera.h"
#include "Orvane_Game.h"
#include "Orvane_GameObject.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_LevelFactory.h"
#include "Orvane_Random.h"
#include "PAL_File.h"
#include "PAL_Path.h"
#include "PAL_System.h"
#include "Physics_Engine.h"

namespace Orvane {

namespace {

// The smallest collision actor record: its animation count.
constexpr std::size_t kMinActorBytes = 4;
// More assets than any level holds (the game has 116).
constexpr int32_t kMaxAssets = 4096;
constexpr std::size_t kMaxTitleBytes = 4096;

const char* const kSavesFolder = "\\Saves";
const char* const kGameSavedSuffix = "_GAMESAVED";
const char* const kReplayDataSuffix = "_REPLAYDATA";

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The names of the Saves folder that are files: no folders, no system
// files, no temporary files of an atomic write.
std::vector<std::string> ListSaveFiles(const std::string& directory) {
    const std::string folder = directory + kSavesFolder;
    std::vector<std::string> names;
    PAL::ListDirectory(folder, names);
    std::vector<std::string> files;
    for (const std::string& name : names) {
        const std::string path = folder + "\\" + name;
        if (PAL::IsDirectory(path) || PAL::IsSystemFile(path)) continue;
        if (!name.empty() && name[0] == '.' && EndsWith(name, ".tmp")) continue;
        files.push_back(name);
    }
    return files;
}

const char* ResultText(Game::FileResult result) {
    switch (result) {
        case Game::FileResult::NotFound: return "not found";
        case Game::FileResult::Damaged: return "damaged";
        case Game::FileResult::WriteFailed: return "could not be written";
        case Game::FileResult::Refused: return "refused";
        default: return "";
    }
}

}  // namespace

// ---------------------------------------------------------------- requests

std::string Game::SavePath(const std::string& name) const { return GetDirectory() + kSavesFolder + "\\" + name; }

void Game::RequestSave(const std::string& name) {
    if (network_->IsNetworkGame()) return;
    if (!IsPlainFileName(name, kMaxSaveNameBytes)) {
        NoteFileResult(FileResult::Refused, name, "not a plain file name");
        return;
    }
    requestKind_ = 1;
    savePath_ = SavePath(name);
}

void Game::RequestLoad(const std::string& name) {
    if (network_->IsNetworkGame()) return;
    if (!IsPlainFileName(name, kMaxSaveNameBytes)) {
        NoteFileResult(FileResult::Refused, name, "not a plain file name");
        return;
    }
    requestKind_ = 2;
    loadPath_ = SavePath(name);
}

void Game::NoteFileResult(FileResult result, const std::string& path, const std::string& reason) {
    lastFileResult_ = result;
    if (result == FileResult::Saved || result == FileResult::Loaded) return;
    std::string line = "Saved game \"" + path + "\": " + ResultText(result);
    if (!reason.empty()) line += " (" + reason + ")";
    PAL::WriteLog(line);
}

void Game::ProcessSaveLoadRequest() {
    // A recording's start-state save that a later request replaced never
    // happens: the recording is dropped rather than run against no world.
    if (!recordingStartPath_.empty() && !(requestKind_ == 1 && savePath_ == recordingStartPath_)) {
        recordingStartPath_.clear();
        recording_ = false;
    }
    switch (requestKind_) {
        case 1: {
            const bool saved = SaveToFile(savePath_);
            if (!recordingStartPath_.empty()) {
                // The recording runs from the next frame on only once its start
                // state is on disk.
                recordingActive_ = saved;
                recording_ = saved;
                recordingStartPath_.clear();
            }
            savePath_.clear();
            break;
        }
        case 2:
            if (LoadFromFile(loadPath_)) recordingActive_ = false;  // another world: the recording no longer fits
            loadPath_.clear();
            break;
        case 4: {
            // The start state first: without it nothing is saved or torn down.
            std::vector<uint8_t> start;
            if (!PAL::ReadWholeFile(loadPath_, kMaxFileBytes, start)) {
                NoteFileResult(PAL::PathExists(PAL::ToHostPath(loadPath_)) ? FileResult::Damaged : FileResult::NotFound,
                               loadPath_, "replay start state");
                replaying_ = false;
                replayFrames_.clear();
            } else if (!SaveToFile(savePath_)) {
                // Without the world saved, the end of the playback would load a
                // missing or stale file: no playback.
                replaying_ = false;
                replayFrames_.clear();
            } else if (!LoadFromFile(loadPath_, &start)) {
                replaying_ = false;
                replayFrames_.clear();
            } else {
                recording_ = false;
                recordingActive_ = false;
            }
            savePath_.clear();
            loadPath_.clear();
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------- files

bool Game::SaveToFile(const std::string& path) {
    Core::MemoryFile file;
    Save(file);
    if (file.HasFailed()) {
        NoteFileResult(FileResult::WriteFailed, path, "the world could not be written");
        return false;
    }
    if (!PAL::WriteFileAtomically(path, file.GetData(), file.GetSize())) {
        NoteFileResult(FileResult::WriteFailed, path, "");
        return false;
    }
    NoteFileResult(FileResult::Saved, path, "");
    return true;
}

bool Game::LoadFromFile(const std::string& path, const std::vector<uint8_t>* given) {
    std::vector<uint8_t> read;
    if (!given) {
        if (!PAL::ReadWholeFile(path, kMaxFileBytes, read)) {
            const bool exists = PAL::PathExists(PAL::ToHostPath(path));
            NoteFileResult(exists ? FileResult::Damaged : FileResult::NotFound, path,
                           exists ? "unreadable, a folder, or larger than 64 MiB" : "");
            return false;
        }
        given = &read;
    }
    std::vector<uint8_t> snapshot;
    {
        // The stream lets go of the objects it wrote before the level ends.
        Core::MemoryFile file;
        Save(file);
        snapshot = file.Bytes();
    }
    UnloadLevel();
    loadFailure_.clear();
    const bool loaded = LoadBytes(*given);
    if (!loaded) {
        const std::string reason = loadFailure_.empty() ? "" : "at " + loadFailure_;
        UnloadLevel();
        if (!LoadBytes(snapshot)) {
            // The snapshot is this game's own record: this takes a record the
            // game cannot read back, and the level starts again instead.
            UnloadLevel();
            CreateCurrentLevel();
        }
        NoteFileResult(FileResult::Damaged, path, reason);
    } else {
        NoteFileResult(FileResult::Loaded, path, "");
    }
    frameEndTime_ = GetTime();
    return loaded;
}

bool Game::LoadBytes(const std::vector<uint8_t>& bytes) {
    Core::MemoryFile file(bytes.data(), bytes.size());
    Load(file);
    return !file.HasFailed();
}

void Game::FailLoad(Core::File& file, const char* field) {
    file.SetFailed();
    if (loadFailure_.empty()) loadFailure_ = field;
}

// ---------------------------------------------------------------- the record

void Game::Save(Core::File& file) {
    file.WriteInt32(static_cast<int32_t>(collisionAssets_.size()));
    for (const Collision2D::CollisionActor* actor : collisionAssets_) actor->Save(file);
    collision_->Save(file);
    file.WriteObject(currentLevel_.Get());
    file.WriteDouble(lastFrameDuration_);
    file.WriteInt32(resolutionWidth_);
    file.WriteInt32(resolutionHeight_);
    file.WriteUInt32(currentLevelIndex_);
    file.WriteUInt32(startingLevelIndex_);
    file.WriteUInt32(requestedLevelIndex_);
    file.WriteBool(levelChangePending_);
    file.WriteBool(GetOneWayCollision());
    file.WriteBool(recording_);
    hud_->Save(file);
    Core::WriteString(file, GetTitle());
    Camera::WriteActiveListener(file);
    file.WriteInt32(static_cast<int32_t>(GameObject::GetObjectIdCounter()));
    file.WriteInt32(physics_->GetContactListUpdate() == &Game::ContactCallback ? 1 : 0);
    file.WriteInt32(physics_->GetContactListUpdateData() == reinterpret_cast<uintptr_t>(this) ? 1 : 0);
    file.WriteObject(physics_.Get());
    file.WriteUInt32(Random::GetState());
}

void Game::Load(Core::File& file) {
    const uint32_t levels = GetLevelsCount();

    // 1.-2. Collision assets and engine.
    int32_t assets = 0;
    if (!file.ReadCount(assets, kMinActorBytes, kMaxAssets)) return FailLoad(file, "the asset count");
    const std::size_t firstAsset = collisionAssets_.size();
    for (int32_t i = 0; i < assets; ++i) collisionAssets_.push_back(new (CORE_HERE) Collision2D::CollisionActor());
    for (int32_t i = 0; i < assets && !file.HasFailed(); ++i) collisionAssets_[firstAsset + i]->Load(file);
    if (file.HasFailed()) return FailLoad(file, "the collision assets");
    collision_->Load(file);
    if (file.HasFailed()) return FailLoad(file, "the collision engine");

    // 3. The level; made current only once the whole record is good.
    Core::Ref<Level> level;
    Core::ReadCountedReference(file, level);
    if (file.HasFailed() || !level) return FailLoad(file, "the level");
    // Anything below fails with the level read: it goes without ever running.
    struct LevelGuard {
        Core::File& file;
        Core::Ref<Level>& level;
        ~LevelGuard() {
            if (file.HasFailed() && level) level->Unload();
        }
    } guard{file, level};

    // 4. The game's own fields, checked before they are taken.
    const double lastFrameDuration = file.ReadDouble();
    const int32_t width = file.ReadInt32();
    const int32_t height = file.ReadInt32();
    const uint32_t current = file.ReadUInt32();
    const uint32_t starting = file.ReadUInt32();
    const uint32_t requested = file.ReadUInt32();
    const bool pending = file.ReadBool();
    const bool oneWay = file.ReadBool();
    const bool recording = file.ReadBool();
    if (file.HasFailed()) return FailLoad(file, "the game's fields");
    if (current >= levels || starting >= levels || (pending && requested >= levels)) {
        return FailLoad(file, "the level indices");
    }

    // 5.-6. HUD and title.
    if (hud_) hud_->Load(file);
    if (file.HasFailed()) return FailLoad(file, "the HUD");
    std::string title;
    Core::ReadString(file, title);
    if (file.HasFailed() || title.size() > kMaxTitleBytes) return FailLoad(file, "the title");

    // 7. The active camera, one of the loaded level's.
    Camera::ReadActiveListener(file, level.Get());
    if (file.HasFailed()) return FailLoad(file, "the active camera");

    // 8.-10. Id counter, callback flags, physics engine.
    const int32_t nextId = file.ReadInt32();
    const int32_t callbackIsGame = file.ReadInt32();
    const int32_t dataIsGame = file.ReadInt32();
    if (file.HasFailed()) return FailLoad(file, "the contact callback flags");
    Core::Ref<Physics2D::PhysicsEngine> engine;
    Core::ReadCountedReference(file, engine);
    if (file.HasFailed() || !engine) return FailLoad(file, "the physics engine");
    // 12. Older files end here; a file that ends inside the field was cut.
    uint32_t randomState = Random::GetState();
    if (file.BytesLeft() > 0) {
        randomState = file.ReadUInt32();
        if (file.HasFailed()) return FailLoad(file, "the random state");
    }

    // Everything read: the world is taken.
    currentLevel_ = level;
    lastFrameDuration_ = lastFrameDuration;
    resolutionWidth_ = width;
    resolutionHeight_ = height;
    currentLevelIndex_ = current;
    startingLevelIndex_ = starting;
    requestedLevelIndex_ = requested;
    levelChangePending_ = pending;
    SetOneWayCollision(oneWay);
    recording_ = recording;
    SetTitle(title);
    // The saved counter, raised above every object of the loaded level.
    // Objects the class registry made while reading took ids of their own
    // before they read their saved ones: those do not count.
    uint32_t counter = static_cast<uint32_t>(nextId);
    std::vector<GameObject*> objects;
    level->GetGameObjects(objects);
    for (const GameObject* object : objects) counter = std::max(counter, object->GetID() + 1);
    GameObject::SetObjectIdCounter(counter);
    physics_ = engine;
    if (callbackIsGame != 0) physics_->SetContactListUpdate(&Game::ContactCallback);
    if (dataIsGame != 0) physics_->SetContactListUpdateData(reinterpret_cast<uintptr_t>(this));
    std::vector<Layer*> layers;
    for (int32_t i = 0; i < level->GetLayersCount(); ++i) layers.push_back(level->GetLayer(i));
    RebindRigidBodyCallbacks(*physics_, layers);
    Random::SetState(randomState);
}

// ---------------------------------------------------------------- listing

std::vector<std::string> Game::GetSavedGameNames() const {
    std::vector<std::string> names;
    for (const std::string& name : ListSaveFiles(GetDirectory())) {
        const std::string upper = UpperCase(name);
        if (!EndsWith(upper, kGameSavedSuffix) && !EndsWith(upper, kReplayDataSuffix)) names.push_back(name);
    }
    return names;
}

std::vector<std::string> Game::GetReplayNames() const {
    std::vector<std::string> names;
    const std::size_t suffix = std::char_traits<char>::length(kReplayDataSuffix);
    for (const std::string& name : ListSaveFiles(GetDirectory())) {
        if (EndsWith(UpperCase(name), kReplayDataSuffix)) names.push_back(name.substr(0, name.size() - suffix));
    }
    return names;
}

}  // namespace Orvane
