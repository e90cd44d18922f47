// Object replication of the session layer: templates, identities, the
// replicated objects, creation, sync, removal, object lists and remote
// input (see Orvane_VyxNet.h).
//
// Peer records are read with the bounds of Orvane_NetMessages.h and the
// objects' own record readers, which apply a record only when it is whole.
// On a client:
//   - an ObjectList's count must fit its bytes (8 + 85 bytes an entry);
//   - reading stops at the first unknown template (its record cannot be
//     skipped), keeping the objects before it;
//   - a layer index the current level lacks, a damaged record or an
//     identity already replicated drops the clone.
#include <algorithm>
#include <atomic>

#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_NetworkFile.h"
#include "Orvane_VyxNet.h"

namespace Orvane {

namespace {

// Keeps the set of game objects that a session replicates, built from named templates that must be
// registered with AddBaseNetObject before any replica can be made. The host gives each object an
// identity (owner id, serial), announces it with a reliable ObjectCreate, sends the whole set as
// one ObjectList on request, and streams per-object ObjectSync records unreliably after a
// LevelName. A client turns each creation record back into a clone of the matching template,
// inserts it into the named layer and keeps it in netObjects_, the list that FindNetObject
// searches for syncs and removals. SendObjectListRequest clears the local player's world-received
// flag, and HandleObjectList sets it again after it has rebuilt every replica.
std::atomic<int32_t> g_lastObjectSerial{0};

// Yields null when no services exist; callers treat a null level as having no name and no layers.
Level* CurrentLevel() {
    GameServices* services = GetServices();
    return services ? services->GetCurrentLevel() : nullptr;
}

// A game object's creation record, with its layer index and template name
// before it (ObjectCreate, and each entry of an ObjectList).
void WriteCreation(Core::File& file, GameObject& object) {
    // An object without a layer is written with layer index 0.
    Layer* layer = object.GetLayer();
    file.WriteInt32(static_cast<int32_t>(layer ? layer->GetIndex() : 0));
    Core::WriteString(file, object.GetNetworkTemplateName());
    // The object is given the file only for the length of NetworkSave, so it never keeps a pointer
    // to a file that goes out of scope.
    object.SetNetworkFile(&file);
    object.NetworkSave(file);
    object.SetNetworkFile(nullptr);
}

}  // namespace

// Pre-increment on the shared atomic returns the new value, so the first serial is 1 and 0 is
// never issued by this counter.
int32_t VyxNet::NextObjectSerial() { return ++g_lastObjectSerial; }

bool VyxNet::SendCounted(int32_t key, int32_t kind, const void* data, int32_t size, const Network::Vyx_Address& to) {
    if (!session_->Send(key, kind, data, size, to)) return false;
    // Only a successful send is counted, as its payload plus 8 bytes; a 100-byte payload adds 108.
    bytesSent_ += static_cast<uint64_t>(size) + 8;
    return true;
}

// Objects replicate only with a local player on an acting session that is a started host or a
// joined client.
bool VyxNet::Replicating() const { return localPlayer_ && Acting() && (server_ ? started_ != 0 : joined_ != 0); }

// ---------------------------------------------------------------------------
// Templates

bool VyxNet::AddBaseNetObject(GameObject* object, const std::string& name) {
    // A second template with a name already present is refused, and the first one stays.
    if (!object || FindBaseNetObject(name)) return false;
    object->SetNetworkTemplateName(name);
    templates_.emplace_back(object);
    return true;
}

GameObject* VyxNet::FindBaseNetObject(const std::string& name) const {
    for (const auto& model : templates_)
        if (model->GetNetworkTemplateName() == name) return model.Get();
    return nullptr;
}

void VyxNet::ClearTemplates() {
    ClearBaseNetObjects();
    // Called after the old level was released: its objects have no layer.
    if (server_)
        netObjects_.erase(std::remove_if(netObjects_.begin(), netObjects_.end(),
                                         [](const Core::Ref<GameObject>& o) { return !o->GetLayer(); }),
                          netObjects_.end());
}

// ---------------------------------------------------------------------------
// The replicated objects

bool VyxNet::AddNetworkObject(GameObject* object, uint32_t layerIndex, NetObjectID* id) {
    // A missing identity, owner 0 or an owner id with no session player leaves owner null, so
    // AddNetObject credits the local player.
    VyxPlayer* owner = id && id->GetOwner() != 0 ? FindSessionPlayer(id->GetOwner()) : nullptr;
    return AddNetObject(object, layerIndex, owner);
}

bool VyxNet::AddNetObject(GameObject* object, uint32_t layerIndex, VyxPlayer* owner) {
    // Only the host creates identities; an object that is already networked is not announced
    // twice.
    if (!object || !server_ || !Replicating() || object->IsNetworkObject()) return false;
    VyxPlayer* by = owner ? owner : localPlayer_.Get();
    object->SetNetworkId(new (CORE_HERE) NetObjectID(by->GetId(), NextObjectSerial()));
    NetworkFile file;
    // Same layout as WriteCreation, but with the caller's layer index rather than the one the
    // object's layer reports.
    file.WriteInt32(static_cast<int32_t>(layerIndex));
    Core::WriteString(file, object->GetNetworkTemplateName());
    object->SetNetworkFile(&file);
    object->NetworkSave(file);
    object->SetNetworkFile(nullptr);
    // Reliable broadcast to every player; the object is registered whatever this send returns.
    Send(ObjectCreate, file.GetData(), static_cast<int32_t>(file.GetSize()), nullptr, true);
    netObjects_.emplace_back(object);
    return true;
}

bool VyxNet::RegisterNetObject(GameObject* object) {
    // No duplicate or host check: clients use this to list replicas that BuildReplica made.
    if (!object || !Replicating()) return false;
    netObjects_.emplace_back(object);
    return true;
}

bool VyxNet::UnregisterNetObject(GameObject* object) {
    if (!Replicating()) return false;
    // Removes every entry for this object and reports true even when it was not listed.
    netObjects_.erase(std::remove(netObjects_.begin(), netObjects_.end(), Core::Ref<GameObject>(object)),
                      netObjects_.end());
    return true;
}

GameObject* VyxNet::FindNetObject(int32_t owner, int32_t serial) const {
    for (const auto& object : netObjects_) {
        const NetObjectID* id = object->GetNetworkId();
        // Destroyed objects are skipped, so a new replica may take over the identity of an object
        // that is destroyed but still listed.
        if (id && !object->IsDestroyed() && id->GetOwner() == owner && id->GetSerial() == serial) return object.Get();
    }
    return nullptr;
}

bool VyxNet::RemoveNetObject(GameObject* object) {
    if (!object || !Replicating()) return false;
    const NetObjectID* id = object->GetNetworkId();
    if (!id) return false;
    WireWriter message(sendBuffer_);
    message.Int32(id->GetOwner());
    message.Int32(id->GetSerial());
    Send(ObjectDestroy, message.Data(), message.Size(), nullptr, true);
    // A client only asks: it returns false and keeps its replica until the host's ObjectDestroy
    // comes back through HandleClientObjectDestroy. The host unregisters here but leaves the
    // object in its layer.
    if (!server_) return false;
    UnregisterNetObject(object);
    return true;
}

void VyxNet::DetachNetObject(GameObject* object) {
    // The reference keeps the object alive for the whole call, whatever the layer's detach does
    // with its own.
    Core::Ref<GameObject> hold(object);
    if (Layer* layer = object->GetLayer()) layer->DetachGameObject(object);
    UnregisterNetObject(object);
}

void VyxNet::RemoveNetObjectsControlledBy(VyxPlayer* player) {
    if (!player) return;
    // Loops over a copy so removal from a layer cannot invalidate the iteration if it changes
    // netObjects_; this does not unregister the objects itself.
    const std::vector<Core::Ref<GameObject>> objects = netObjects_;
    for (const auto& object : objects) {
        const NetObjectID* id = object->GetNetworkId();
        if (!id || id->GetOwner() != player->GetId()) continue;
        if (Layer* layer = object->GetLayer()) layer->RemoveGameObject(object.Get());
    }
}

void VyxNet::RemoveAllNetObjects() {
    const std::vector<Core::Ref<GameObject>> objects = netObjects_;
    for (const auto& object : objects)
        if (Layer* layer = object->GetLayer()) layer->DetachGameObject(object.Get());
    // The list is emptied completely, including objects that had no layer and so were not
    // detached.
    netObjects_.clear();
}

// Objects without a layer or identity are left out before counting, so the count matches the
// entries: 3 objects with one layerless give a count of 2 and two records.
void VyxNet::BuildObjectList(const std::vector<Core::Ref<GameObject>>& objects, Core::File& file) {
    std::vector<GameObject*> listed;
    for (const auto& object : objects)
        if (object->GetLayer() && object->GetNetworkId()) listed.push_back(object.Get());
    file.WriteInt32(static_cast<int32_t>(listed.size()));
    for (GameObject* object : listed) WriteCreation(file, *object);
}

bool VyxNet::SendObjectList(VyxPlayer* player) {
    if (!player || !server_ || !Replicating()) return false;
    NetworkFile file;
    BuildObjectList(netObjects_, file);
    return SendToPlayer(ObjectList, file.GetData(), static_cast<int32_t>(file.GetSize()), player, true);
}

// ---------------------------------------------------------------------------
// Sync and remote input

void VyxNet::BuildSyncMessages(const std::string& levelName, const std::vector<Core::Ref<GameObject>>& objects,
                               std::vector<uint8_t>& scratch, const MessageSink& sink) {
    // The scratch buffer is used only for the LevelName message; each object record gets its own
    // NetworkFile.
    WireWriter name(scratch);
    name.CText(levelName);
    sink(LevelName, name.Data(), name.Size());
    // The count is of every object passed in, skipped ones included: 5 objects with 2 skipped give
    // 3 ObjectSync messages that each state 5. Clients read and discard it.
    const int32_t count = static_cast<int32_t>(objects.size());
    for (const auto& object : objects) {
        const NetObjectID* id = object->GetNetworkId();
        if (!id || !object->GetLayer()) continue;
        NetworkFile file;
        file.WriteInt32(count);
        file.WriteInt32(id->GetOwner());
        file.WriteInt32(id->GetSerial());
        object->SetNetworkFile(&file);
        object->NetworkSyncSend(file);
        object->SetNetworkFile(nullptr);
        sink(ObjectSync, file.GetData(), static_cast<int32_t>(file.GetSize()));
    }
}

void VyxNet::SyncObjects() {
    if (!Replicating()) return;
    Level* level = CurrentLevel();
    // A copy: a send may reach back into the list.
    const std::vector<Core::Ref<GameObject>> objects = netObjects_;
    BuildSyncMessages(
        level ? level->GetName() : std::string(), objects, sendBuffer_,
        [this](int32_t kind, const uint8_t* data, int32_t size) { Send(kind, data, size, nullptr, false); });
}

void VyxNet::SendRemoteInput() {
    GameServices* services = GetServices();
    if (!services || !Replicating()) return;
    const int32_t id = localPlayer_->GetId();
    // Keyboard changes are sent only while some key is down, as the local player's id followed by
    // the collected records.
    if (Input::Keyboard* keyboard = services->GetLocalKeyboard(); keyboard && keyboard->AnyKey()) {
        const void* records = nullptr;
        uint32_t bytes = 0;
        keyboard->CollectChanges(records, bytes);
        if (records && bytes > 0) {
            WireWriter message(sendBuffer_);
            message.Int32(id);
            message.Bytes(records, bytes);
            Send(KeyboardState, message.Data(), message.Size(), nullptr, false);
        }
    }
    if (Input::Mouse* mouse = services->GetLocalMouse()) {
        const void* record = nullptr;
        uint32_t bytes = 0;
        mouse->CollectRecord(record, bytes);
        // The host reads exactly kMouseRecordBytes after the 4-byte id, so a record of any other
        // size is not sent.
        if (record && bytes == kMouseRecordBytes) {
            WireWriter message(sendBuffer_);
            message.Int32(id);
            message.Bytes(record, bytes);
            Send(MouseState, message.Data(), message.Size(), nullptr, false);
        }
    }
}

void VyxNet::UpdateRemoteKeyboards() {
    if (!Acting()) return;
    // On the host the local player's own keyboard is kept; on a client every member's keyboard,
    // the local one included, is reset.
    for (const auto& member : allPlayers_->CopyMembers()) {
        if (server_ && member->IsLocal()) continue;
        if (Input::Keyboard* keyboard = member->GetKeyboard()) keyboard->Reset();
    }
}

Input::Keyboard* VyxNet::GetIdleKeyboard() {
    // Created on first use and reused afterwards.
    if (!idleKeyboard_) Input::Keyboard::CreateRemote(idleKeyboard_);
    return idleKeyboard_.Get();
}

Input::Mouse* VyxNet::GetIdleMouse() {
    if (!idleMouse_) Input::Mouse::CreateRemote(idleMouse_);
    return idleMouse_.Get();
}

// ---------------------------------------------------------------------------
// Client side

void VyxNet::SendObjectListRequest() {
    if (server_ || !Replicating()) return;
    // Creations and syncs wait for the answer, which replaces the replicas.
    localPlayer_->SetWorldReceived(false);
    WireWriter message(sendBuffer_);
    // The host answers only when this id matches the player it knows on this connection.
    message.Int32(localPlayer_->GetId());
    Send(ObjectListRequest, message.Data(), message.Size(), nullptr, true);
}

VyxNet::BuildResult VyxNet::BuildReplica(Core::File& file) {
    const int32_t layerIndex = file.ReadInt32();
    std::string templateName;
    Core::ReadString(file, templateName);
    // A failed header read counts like an unknown template: without the name the record's length
    // is unknown, so the caller must stop.
    GameObject* model = file.HasFailed() ? nullptr : FindBaseNetObject(templateName);
    if (!model) return BuildResult::Stop;
    Core::Ref<GameObject> clone(model->Clone());
    {
        clone->SetNetworkFile(&file);
        clone->NetworkLoad(file);
        clone->SetNetworkFile(nullptr);
    }
    clone->SetNetworkTemplateName(model->GetNetworkTemplateName());
    // A record the object could not read whole also stops the caller, since the rest of the file
    // cannot be trusted to be aligned.
    if (file.HasFailed()) {
        clone->Release();
        return BuildResult::Stop;
    }
    const NetObjectID* id = clone->GetNetworkId();
    Level* level = CurrentLevel();
    Layer* layer = level ? level->GetLayer(layerIndex) : nullptr;
    // Known identities are refused, so a repeated creation or list entry never yields a second
    // replica of the same object.
    const bool known = id && FindNetObject(id->GetOwner(), id->GetSerial());
    if (!id || known || !layer || !layer->InsertGameObject(clone.Get())) {
        clone->Release();
        // Dropped means this record was consumed, so a list reader can go on with the next entry.
        return BuildResult::Dropped;
    }
    RegisterNetObject(clone.Get());
    return BuildResult::Built;
}

void VyxNet::HandleObjectCreate(const Network::Vyx_Event& event) {
    // Creations that arrive before the world has been received are ignored; the coming list will
    // contain those objects.
    if (!joined_ || !localPlayer_ || !localPlayer_->HasWorld()) return;
    NetworkFile file(event.payload, static_cast<std::size_t>(event.payloadLength));
    BuildReplica(file);
}

void VyxNet::HandleObjectList(const Network::Vyx_Event& event) {
    if (!joined_ || !localPlayer_) return;
    NetworkFile file(event.payload, static_cast<std::size_t>(event.payloadLength));
    int32_t count = 0;
    // A count that does not fit the payload's bytes is refused before anything is removed, so the
    // current replicas stay.
    if (!file.ReadCount(count, kMinObjectEntryBytes)) return;
    // The list replaces every replica, wherever it came from.
    RemoveAllNetObjects();
    for (int32_t i = 0; i < count; ++i)
        if (BuildReplica(file) == BuildResult::Stop) break;
    localPlayer_->SetWorldReceived(true);
}

void VyxNet::HandleObjectSync(const Network::Vyx_Event& event) {
    if (!joined_ || !localPlayer_ || !localPlayer_->HasWorld()) return;
    NetworkFile file(event.payload, static_cast<std::size_t>(event.payloadLength));
    file.ReadInt32();  // the host's object count: not needed here
    const int32_t owner = file.ReadInt32();
    const int32_t serial = file.ReadInt32();
    if (file.HasFailed()) return;
    GameObject* object = FindNetObject(owner, serial);
    if (!object) return;
    // The reference keeps the object alive while it applies the record, even if the record removes
    // it.
    Core::Ref<GameObject> hold(object);
    object->SetNetworkFile(&file);
    object->NetworkSyncReceive(file);
    object->SetNetworkFile(nullptr);
}

void VyxNet::HandleClientObjectDestroy(const Network::Vyx_Event& event) {
    if (!joined_) return;
    WireReader in(event.payload, static_cast<std::size_t>(event.payloadLength));
    const int32_t owner = in.Int32();
    const int32_t serial = in.Int32();
    if (in.Failed()) return;
    // No owner check here: the client's dispatch lets only the host's stream and datagrams
    // through.
    if (GameObject* object = FindNetObject(owner, serial)) DetachNetObject(object);
}

void VyxNet::HandleLevelName(const Network::Vyx_Event& event) {
    if (!joined_) return;
    WireReader in(event.payload, static_cast<std::size_t>(event.payloadLength));
    const std::string name = in.CText(kMaxNameBytes);
    if (in.Failed()) return;
    Level* level = CurrentLevel();
    // A name differing from the current level's is passed to the level request handler, when one
    // is set; nothing happens without a current level.
    if (level && level->GetName() != name && levelRequest_) levelRequest_(name);
}

// ---------------------------------------------------------------------------
// Host side

void VyxNet::HandleHostObjectDestroy(const Network::Vyx_Event& event) {
    WireReader in(event.payload, static_cast<std::size_t>(event.payloadLength));
    const int32_t owner = in.Int32();
    const int32_t serial = in.Int32();
    if (in.Failed()) return;
    // Only the player that owns the object, known by its connection.
    if (!SenderByConnection(event, owner)) return;
    GameObject* object = FindNetObject(owner, serial);
    if (!object) return;
    DetachNetObject(object);
    // The host forwards the same payload reliably to every player only after it found and detached
    // the object, so unknown identities are not echoed.
    Send(ObjectDestroy, event.payload, event.payloadLength, nullptr, true);
}

void VyxNet::HandleObjectListRequest(const Network::Vyx_Event& event) {
    // ReadLeadingId takes the first int32 of the payload as the stated sender id.
    if (VyxPlayer* sender = SenderByConnection(event, ReadLeadingId(event.payload))) {
        Core::Ref<VyxPlayer> hold(sender);
        SendObjectList(sender);
    }
}

}  // namespace Orvane
