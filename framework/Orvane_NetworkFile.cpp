// Game objects in and out of network files.
#include "Orvane_NetworkFile.h"

#include <string>

#include "Core_ClassRegistry.h"
#include "Orvane_GameObject.h"
#include "Orvane_Registration.h"

namespace Orvane {

namespace {

// The object reaches its network file (scripts' SaveNetworkData and
// LoadNetworkData) only while its record is written or read.
class CurrentNetworkFile {
public:
    CurrentNetworkFile(GameObject& object, Core::File& file) : object_(object) { object_.SetNetworkFile(&file); }
    ~CurrentNetworkFile() { object_.SetNetworkFile(nullptr); }
    CurrentNetworkFile(const CurrentNetworkFile&) = delete;
    CurrentNetworkFile& operator=(const CurrentNetworkFile&) = delete;

private:
    GameObject& object_;
};

}  // namespace

void NetworkFile::WriteNetworkObject(GameObject* object) {
    if (!object) {
        WriteUInt8(0);
        return;
    }
    WriteUInt8(1);
    Core::WriteString(*this, object->GetClassName());
    CurrentNetworkFile current(*object, *this);
    object->NetworkSave(*this);
}

GameObject* NetworkFile::ReadNetworkObject() {
    if (ReadUInt8() == 0 || HasFailed()) return nullptr;
    std::string name;
    Core::ReadString(*this, name);
    if (HasFailed() || !IsNetworkCreatable(name)) {
        SetFailed();
        return nullptr;
    }
    Core::Object* made = Core::ClassRegistry::Create(name);
    auto* object = dynamic_cast<GameObject*>(made);
    if (!object) {
        Core::Ref<Core::Object> drop(made);
        SetFailed();
        return nullptr;
    }
    {
        CurrentNetworkFile current(*object, *this);
        object->NetworkLoad(*this);
    }
    if (HasFailed()) {
        Core::Ref<GameObject> drop(object);
        object->Release();  // whatever its record started goes with it
        return nullptr;
    }
    return object;
}

}  // namespace Orvane
