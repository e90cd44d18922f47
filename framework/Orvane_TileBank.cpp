// Tile banks: the engine bank over the bank image and its animated tiles.
#include "Orvane_TileBank.h"

#include <algorithm>

#include "Internal_TextureOGL.h"
#include "Orvane_ObjectHandle.h"

namespace Orvane {

TileBank::TileBank(const std::string& imagePath) : TileBank(Renderer::LoadTexture(imagePath, false)) {}

// The handle is registered with `this` before the engine bank is built, and the destructor is the
// only place that unregisters it.
TileBank::TileBank(Core::Ref<Renderer::ITexture> texture)
    : handle_(ObjectHandles::RegisterNew(this)), engineBank_(new (CORE_HERE) Engine::TileBank(texture)) {}

TileBank::~TileBank() { ObjectHandles::Unregister(handle_); }

void TileBank::PushToScript(lua_State* state) { PushHandle(state, handle_, "TileBank"); }

void TileBank::SetAnimation(const TileBankEntry& tile, const std::vector<TileBankEntry>& frames,
                            const std::vector<float>& delays) {
    Engine::TileAnimation records;
    // Frames and delays pair by position, and the longer list's extra items are dropped. For
    // example, 3 frames with 2 delays make 2 records.
    const std::size_t count = std::min(frames.size(), delays.size());
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) records.emplace_back(frames[i].GetTileIndex(), delays[i]);
    // The tile's engine entry becomes exactly these records, so an empty list leaves it with no
    // animation.
    engineBank_->SetEntry(tile.GetTileIndex(), records);
}

}  // namespace Orvane
