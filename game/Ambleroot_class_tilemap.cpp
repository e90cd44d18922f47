// class_tilemap: the game's tile-map chunks.
#include "Ambleroot_class_tilemap.h"

#include "Orvane_Registration.h"

namespace {
const char* const kClassName = "class_tilemap";
}  // namespace

// The registry builds it with the default constructor, under the same kClassName that GetClassName
// returns, so the two names cannot drift apart.
ORVANE_REGISTER_GAME_OBJECT(kClassName, class_tilemap, []() { return new (CORE_HERE) class_tilemap(); })

class_tilemap::class_tilemap(int32_t columns, int32_t rows, Core::Ref<Orvane::TileBank> bank,
                             const std::string& renderingPath, int32_t chunkOriginColumn, int32_t chunkOriginRow)
    : Orvane::TileMap(columns, rows, bank, renderingPath, chunkOriginColumn, chunkOriginRow) {}

// Clone goes through the defaulted copy constructor, so what the copy shares with the source is
// decided by Orvane::TileMap's copy.
class_tilemap* class_tilemap::Clone() const { return new (CORE_HERE) class_tilemap(*this); }

const char* class_tilemap::GetClassName() const { return kClassName; }
