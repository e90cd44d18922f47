// Session players.
#include "Orvane_VyxPlayer.h"

#include "Orvane_GameServices.h"
#include "Orvane_ObjectHandle.h"

namespace Orvane {

// handle_ is declared first, so registration happens before any other member is set up; every
// constructor does this.
VyxPlayer::VyxPlayer() : handle_(ObjectHandles::RegisterNew(this)) {}

// The id stays 0 until SetId is called.
VyxPlayer::VyxPlayer(const std::string& name, bool local, bool host, const Network::Vyx_Address& address)
    : handle_(ObjectHandles::RegisterNew(this)),
      name_(name),
      local_(local ? 1 : 0),
      host_(host ? 1 : 0),
      address_(address) {}

// local_ keeps its default of 0, so a player built from a record is never local.
VyxPlayer::VyxPlayer(const PlayerRecord& record)
    : handle_(ObjectHandles::RegisterNew(this)),
      name_(record.name),
      id_(record.id),
      host_(record.host ? 1 : 0),
      address_(record.address) {}

// Unregistering makes script handles to this player fail instead of reaching freed memory.
VyxPlayer::~VyxPlayer() { ObjectHandles::Unregister(handle_); }

void VyxPlayer::PushToScript(lua_State* state) { PushHandle(state, handle_, "VyxPlayer"); }

Input::Keyboard* VyxPlayer::GetKeyboard() {
    // Only a player that is both local and the host uses the game's devices. The result is null
    // when GetServices gives none.
    if (local_ && host_) {
        GameServices* services = GetServices();
        return services ? services->GetLocalKeyboard() : nullptr;
    }
    return keyboard_.Get();
}

Input::Mouse* VyxPlayer::GetMouse() {
    if (local_ && host_) {
        GameServices* services = GetServices();
        return services ? services->GetLocalMouse() : nullptr;
    }
    return mouse_.Get();
}

void VyxPlayer::CreateRemoteDevices() {
    // Each CreateRemote fills the ref it is given, replacing any earlier device.
    Input::Keyboard::CreateRemote(keyboard_);
    Input::Mouse::CreateRemote(mouse_);
}

PlayerRecord VyxPlayer::GetRecord() const {
    // Only the id, host flag, address and name are carried; local, world-received and ping are
    // left out.
    PlayerRecord record;
    record.id = id_;
    record.host = host_;
    record.address = address_;
    record.name = name_;
    return record;
}

}  // namespace Orvane
