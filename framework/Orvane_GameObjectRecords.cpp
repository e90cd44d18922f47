// Game object records: the saved-game record (Save, Load), the network
// creation record (NetworkSave, NetworkLoad) and the network sync record
// (NetworkSyncSend, NetworkSyncReceive). Little-endian; strings are an
// int32 length and the bytes; colours four floats.
//
//   saved:    position, centre, rotation, mount count and mounts, support,
//             layer, name, scale, opacity, colour, visible, lifetime, age,
//             z, id, collision id, rigid-body id, destroyed, destroy
//             requested, transform sync, released, hooks, script name,
//             clone, loaded; then, while the script runs, each managed
//             object's own record and what the "Save" hook appends (an
//             object whose script took a managed object outside its start
//             is refused: the file fails and the log names the object).
//             94 bytes + name + script name without mounts and references.
//   creation: name, position, centre, rotation, scale, visible, lifetime,
//             age, z, colour, 2 reserved int32, network-id byte [owner,
//             serial], hooks, script name, clone, loaded (77 + name +
//             script name, 8 more with a network id).
//   sync:     name, position, centre, rotation, scale, visible, colour,
//             hooks, loaded, and the script name when both are 1 (51 +
//             name, 4 + script name more).
//
// Network records come from peers: each is read whole into a record of its
// own (with the kind's part that follows, ReadCreationRecord and
// ReadSyncRecord) and applied only when nothing was missing and every
// number is in range, so a short or damaged message changes nothing (the
// file's failed flag tells the caller). A peer may only start the script
// of the object's own network template.
#include <algorithm>
#include <cmath>
#include <string>

#include "Core_File.h"
#include "Math_Vector2D.h"
#include "Math_Vector4D.h"
#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_ObjectHandle.h"
#include "PAL_System.h"

namespace Orvane {

namespace {

// The fields both network records share (the sync record has no lifetime,
// age or z and no network id).
struct NetworkPose {
    std::string name;
    Math::Vector2D position;
    Math::Vector2D center;
    float rotation = 0.0f;
    Math::Vector2D scale;
    bool visible = false;
    float color[4] = {};
};

void WritePose(Core::File& file, const std::string& name, const Math::Vector2D& position, const Math::Vector2D& center,
               float rotation, const Math::Vector2D& scale) {
    Core::WriteString(file, name);
    Math::WriteVector2D(file, position);
    Math::WriteVector2D(file, center);
    file.WriteFloat(rotation);
    file.WriteFloat(scale.x);
    file.WriteFloat(scale.y);
}

void ReadPose(Core::File& file, NetworkPose& pose) {
    const auto poseValue = [&file] { return GameObject::ReadPeerFloat(file, GameObject::kPeerPoseLimit); };
    Core::ReadString(file, pose.name);
    pose.position.x = poseValue();
    pose.position.y = poseValue();
    pose.center.x = poseValue();
    pose.center.y = poseValue();
    pose.rotation = poseValue();
    pose.scale.x = poseValue();
    pose.scale.y = poseValue();
}

void ReadPeerColor(Core::File& file, float rgba[4]) {
    for (int i = 0; i < 4; ++i) rgba[i] = GameObject::ReadPeerFloat(file);
}

// A network record: the object's part into `record`, then the kind's part
// (`read`); the object's part (`applyObject`) and the kind's (`apply`) are
// applied only when both read. Script data the sender's hook appended stand
// between the parts, and only the script the object's part runs can read
// them: with such data the object's part is applied first.
template <class Record, class ApplyObject, class Read, class Apply>
void ReadWholeRecord(Core::File& file, Record& record, const ApplyObject& applyObject, const Read& read,
                     const Apply& apply) {
    record.Read(file);
    if (file.HasFailed()) return;
    const bool scriptData = record.CarriesScriptData();
    if (scriptData) applyObject();
    if (read) read(file);
    if (file.HasFailed()) return;
    if (!scriptData) applyObject();
    if (apply) apply();
}

// Sets the object's network file for the duration of a hook.
class NetworkFileScope {
public:
    NetworkFileScope(GameObject& object, Core::File& file) : object_(object), previous_(object.GetNetworkFile()) {
        object_.SetNetworkFile(&file);
    }
    ~NetworkFileScope() { object_.SetNetworkFile(previous_); }
    NetworkFileScope(const NetworkFileScope&) = delete;
    NetworkFileScope& operator=(const NetworkFileScope&) = delete;

private:
    GameObject& object_;
    Core::File* previous_;
};

}  // namespace

void GameObject::ApplyVisible(bool visible) { node_->ChangeVisibility(visible, true); }

void GameObject::ScriptRecord::Write(Core::File& file) const {
    file.WriteBool(hooksEnabled);
    Core::WriteString(file, name);
    file.WriteBool(cloneFlag);
    file.WriteBool(loaded);
}

void GameObject::ScriptRecord::Read(Core::File& file) {
    hooksEnabled = file.ReadBool();
    Core::ReadString(file, name);
    cloneFlag = file.ReadBool();
    loaded = file.ReadBool();
}

GameObject::ScriptRecord GameObject::GetScriptRecord() const {
    return {hooksEnabled_, scriptFileName_, cloneFlag_, scriptLoaded_};
}

void GameObject::StartRecordedScript(const ScriptRecord& record, bool fromPeer) {
    scriptTemplate_ = nullptr;
    hooksEnabled_ = record.hooksEnabled;
    scriptFileName_ = record.name;
    cloneFlag_ = record.cloneFlag;
    scriptLoaded_ = record.loaded;
    if (!record.Runs()) return;
    if (fromPeer && !IsTemplateScript(record.name)) return;
    SetScriptFile(false);
}

bool GameObject::IsTemplateScript(const std::string& scriptName) const {
    GameServices* services = GetServices();
    const GameObject* model = services ? services->GetNetwork().FindNetworkTemplate(networkTemplateName_) : nullptr;
    return model && model->GetScriptFileName() == scriptName;
}

float GameObject::ReadPeerFloat(Core::File& file, float limit) {
    const float value = file.ReadFloat();
    if (!(std::fabs(value) <= limit)) file.SetFailed();  // NaN included
    return value;
}

// ---------------------------------------------------------------- saved game

void GameObject::Save(Core::File& file) {
    Math::WriteVector2D(file, position_);
    Math::WriteVector2D(file, center_);
    file.WriteFloat(rotation_);
    file.WriteInt32(static_cast<int32_t>(mounts_.size()));
    for (int32_t handle : mounts_) file.WriteObject(ObjectHandles::Lookup<GameObject>(handle));
    file.WriteObject(GetMountSupport());
    file.WriteObject(GetLayer());
    Core::WriteString(file, name_);
    file.WriteFloat(scale_.x);
    file.WriteFloat(scale_.y);
    file.WriteFloat(opacity_);
    Math::WriteFloat4(file, color_);
    file.WriteBool(GetVisible());
    file.WriteFloat(lifetime_);
    file.WriteFloat(age_);
    file.WriteFloat(zOrder_);
    file.WriteUInt32(id_);
    file.WriteInt32(static_cast<int32_t>(collisionId_));
    file.WriteUInt32(rigidBodyId_);
    file.WriteBool(destroyed_);
    file.WriteBool(destroyRequested_);
    file.WriteBool(transformSync_);
    file.WriteBool(released_);
    // The loaded byte tells the reader that the script's own records follow
    // when hooks are on: an object whose script is gone (released) has none.
    ScriptRecord script = GetScriptRecord();
    script.loaded = IsScriptRunning();
    script.Write(file);
    if (hooksEnabled_ && IsScriptRunning()) {
        // The records have no count: a load reads one for each managed
        // object its script's start makes, so any other one would leave the
        // rest of the file out of step.
        if (managedOutsideStart_) {
            PAL::WriteLog("Game object \"" + name_ + "\" (id " + std::to_string(id_) + ", script \"" + scriptFileName_ +
                          "\") cannot be saved: its script took a managed object outside \"Constructor\"");
            file.SetFailed();
            return;
        }
        for (const auto& object : managedObjects_.Objects()) object->Save(file);
        NetworkFileScope scope(*this, file);
        RunHook("Save");
    }
}

void GameObject::Load(Core::File& file) {
    Math::ReadVector2D(file, position_);
    Math::ReadVector2D(file, center_);
    rotation_ = file.ReadFloat();

    // Links: game objects only, never this object, no duplicates. Whether
    // both ends agree is checked where mounts are used.
    mounts_.clear();
    int32_t count = 0;
    file.ReadCount(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        auto* mount = dynamic_cast<GameObject*>(file.ReadObject());
        if (mount && mount != this && std::find(mounts_.begin(), mounts_.end(), mount->handle_) == mounts_.end()) {
            mounts_.push_back(mount->handle_);
        }
    }
    auto* support = dynamic_cast<GameObject*>(file.ReadObject());
    mountSupport_ = support && support != this ? support->handle_ : 0;
    auto* layer = dynamic_cast<Layer*>(file.ReadObject());
    layer_ = layer ? layer->GetHandle() : 0;

    name_.clear();
    Core::ReadString(file, name_);
    scale_.x = file.ReadFloat();
    scale_.y = file.ReadFloat();
    opacity_ = file.ReadFloat();
    Math::ReadFloat4(file, color_);
    const bool visible = file.ReadBool();
    lifetime_ = file.ReadFloat();
    age_ = file.ReadFloat();
    zOrder_ = file.ReadFloat();
    id_ = file.ReadUInt32();
    collisionId_ = file.ReadUInt32();
    rigidBodyId_ = file.ReadUInt32();
    destroyed_ = file.ReadBool();
    destroyRequested_ = file.ReadBool();
    transformSync_ = file.ReadBool();
    released_ = file.ReadBool();
    ScriptRecord script;
    script.Read(file);

    ApplyVisible(visible);
    // Objects made after the load take ids above every loaded one.
    SetObjectIdCounter(std::max(GetObjectIdCounter(), id_ + 1));
    if (file.HasFailed()) return;
    RebindCollision();
    StartRecordedScript(script, false);
    if (!script.Runs()) return;
    if (!IsScriptRunning()) {
        // The saver's managed records and hook data follow, and no script
        // here can read them: the rest of the file would be read out of step.
        file.SetFailed();
        return;
    }
    for (const auto& object : managedObjects_.Objects()) object->Load(file);
    NetworkFileScope scope(*this, file);
    RunHook("Load");
}

// ---------------------------------------------------------------- network creation record

void GameObject::NetworkSave(Core::File& file) {
    WritePose(file, name_, position_, center_, rotation_, scale_);
    file.WriteBool(GetVisible());
    file.WriteFloat(lifetime_);
    file.WriteFloat(age_);
    file.WriteFloat(zOrder_);
    Math::WriteFloat4(file, color_);
    file.WriteInt32(0);
    file.WriteInt32(0);
    file.WriteBool(networkId_.Get() != nullptr);
    if (networkId_) {
        file.WriteInt32(networkId_->GetOwner());
        file.WriteInt32(networkId_->GetSerial());
    }
    GetScriptRecord().Write(file);
    if (hooksEnabled_ && IsScriptRunning()) RunHook("NetworkSave");
}

struct GameObject::CreationRecord {
    NetworkPose pose;
    float lifetime = 0.0f;
    float age = 0.0f;
    float z = 0.0f;
    bool hasId = false;
    int32_t owner = 0;
    int32_t serial = 0;
    ScriptRecord script;

    void Read(Core::File& file) {
        ReadPose(file, pose);
        pose.visible = file.ReadBool();
        lifetime = ReadPeerFloat(file);
        age = ReadPeerFloat(file);
        z = ReadPeerFloat(file);
        ReadPeerColor(file, pose.color);
        file.ReadInt32();
        file.ReadInt32();
        hasId = file.ReadBool();
        if (hasId) {
            owner = file.ReadInt32();
            serial = file.ReadInt32();
        }
        script.Read(file);
    }
    // The sender's "NetworkSave" hook may have appended data.
    bool CarriesScriptData() const { return script.hooksEnabled && script.loaded; }
};

void GameObject::NetworkLoad(Core::File& file) { ReadCreationRecord(file, nullptr, nullptr); }

void GameObject::ReadCreationRecord(Core::File& file, const RecordPartReader& read, const RecordPartApplier& apply) {
    CreationRecord record;
    ReadWholeRecord(
        file, record, [&] { ApplyCreationRecord(record); }, read, apply);
}

void GameObject::ApplyCreationRecord(const CreationRecord& record) {
    const NetworkPose& pose = record.pose;
    SetName(pose.name);
    position_ = networkTargetPosition_ = pose.position;
    center_ = pose.center;
    rotation_ = networkTargetRotation_ = pose.rotation;
    networkTargetPending_ = true;
    scale_ = pose.scale;
    ApplyVisible(pose.visible);
    lifetime_ = record.lifetime;
    age_ = record.age;
    zOrder_ = record.z;
    SetModulationColor(pose.color);
    // Replicas do not simulate.
    RemovePhysicalProperties();
    if (record.hasId) networkId_ = new (CORE_HERE) NetObjectID(record.owner, record.serial);
    StartRecordedScript(record.script, true);
    if (hooksEnabled_ && IsScriptRunning()) RunHook("NetworkLoad");
}

// ---------------------------------------------------------------- network sync record

void GameObject::NetworkSyncSend(Core::File& file) {
    WritePose(file, name_, position_, center_, rotation_, scale_);
    file.WriteBool(GetVisible());
    Math::WriteFloat4(file, color_);
    file.WriteBool(hooksEnabled_);
    file.WriteBool(scriptLoaded_);
    if (!hooksEnabled_ || !scriptLoaded_) return;
    Core::WriteString(file, scriptFileName_);
    if (script_ && !script_->IsFinished()) RunHook("NetworkSyncSend");
}

struct GameObject::SyncRecord {
    NetworkPose pose;
    bool hooksEnabled = false;
    bool senderLoaded = false;
    std::string scriptName;

    void Read(Core::File& file) {
        ReadPose(file, pose);
        pose.visible = file.ReadBool();
        ReadPeerColor(file, pose.color);
        hooksEnabled = file.ReadBool();
        senderLoaded = file.ReadBool();
        if (hooksEnabled && senderLoaded) Core::ReadString(file, scriptName);
    }
    // The sender's "NetworkSyncSend" hook may have appended data.
    bool CarriesScriptData() const { return hooksEnabled && senderLoaded; }
};

void GameObject::NetworkSyncReceive(Core::File& file) { ReadSyncRecord(file, nullptr, nullptr); }

void GameObject::ReadSyncRecord(Core::File& file, const RecordPartReader& read, const RecordPartApplier& apply) {
    SyncRecord record;
    ReadWholeRecord(
        file, record, [&] { ApplySyncRecord(record); }, read, apply);
}

void GameObject::ApplySyncRecord(const SyncRecord& record) {
    const NetworkPose& pose = record.pose;
    // Through SetName, so the layer's name index follows.
    SetName(pose.name);
    networkTargetPosition_ = pose.position;
    center_ = pose.center;
    networkTargetRotation_ = pose.rotation;
    if (networkTargetPending_) {
        // The first sync after creation jumps; later ones only move the
        // target that Tick closes in on.
        SetPosition(networkTargetPosition_);
        SetRotationAngle(networkTargetRotation_);
        networkTargetPending_ = false;
    }
    scale_ = pose.scale;
    ApplyVisible(pose.visible);
    SetModulationColor(pose.color);
    hooksEnabled_ = record.hooksEnabled;
    if (!record.hooksEnabled || !record.senderLoaded) return;
    if (!scriptLoaded_ && IsTemplateScript(record.scriptName)) {
        scriptFileName_ = record.scriptName;
        SetScriptFile(true);
    }
    if (script_ && !script_->IsFinished()) RunHook("NetworkSyncReceive");
}

}  // namespace Orvane
