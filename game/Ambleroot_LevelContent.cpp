// The level content: the generated tables and the walker that makes their
// objects, one recipe per kind.
#include "Ambleroot_LevelContent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_FPSText.h"
#include "Ambleroot_class_arrowBlock.h"
#include "Ambleroot_class_character_gob.h"
#include "Ambleroot_class_character_golem.h"
#include "Ambleroot_class_character_lep.h"
#include "Ambleroot_class_character_monkey.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_class_endObject.h"
#include "Ambleroot_class_enemy.h"
#include "Ambleroot_class_groundGold.h"
#include "Ambleroot_class_lever.h"
#include "Ambleroot_class_object.h"
#include "Ambleroot_class_projectile.h"
#include "Ambleroot_class_switch.h"
#include "Ambleroot_class_tilemap.h"
#include "Ambleroot_class_trap.h"
#include "Ambleroot_cursor_Class.h"
#include "Collision_DynamicObject.h"
#include "Collision_TileMap.h"
#include "Core_Memory.h"
#include "Orvane_Game.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_Sprite.h"
#include "Orvane_SpriteAnimation.h"
#include "Orvane_TileBank.h"

namespace Ambleroot {

#include "Ambleroot_LevelContentData.inc"

namespace {

// Both counts come from the included generated tables. The static_assert keeps kLevelLayerData in
// step with the builder table's size at compile time.
constexpr int32_t kObjectCount = static_cast<int32_t>(std::size(kLevelObjectData));
constexpr int32_t kAnimationCount = static_cast<int32_t>(std::size(kLevelAnimationData));
static_assert(std::size(kLevelLayerData) == kLayerBuilderCount, "one layer row per layer builder");

// The chunks' fixed settings.
constexpr int32_t kChunkTiles = 32;
// A chunk is 512 units wide with 32 tiles a side, so kCellSide is 16 units per cell;
// MarginChunkOrigin divides offsets by it.
constexpr float kChunkSide = 512.0f;
constexpr float kCellSide = kChunkSide / static_cast<float>(kChunkTiles);
// Sprites built in this layer get the HUD flag.
constexpr int32_t kHudLayer = 0;

// One object handle per row, zeroed by the factory's ResetLevelGlobals.
std::array<int32_t, kObjectCount> g_slots{};

// The four settings BuildSprite gives a body's DynamicObject, in the order the BodyProfile comment
// lists them.
struct Profile {
    uint8_t type;
    float thickness;
    uint8_t checksTileMap;
    uint8_t idle;
};

// R and None share the fallback {0, 4, 1, 0}, which is R's profile. A None row never reaches this,
// because BuildSprite checks the body first.
Profile ProfileOf(BodyProfile body) {
    switch (body) {
        case BodyProfile::RI: return {0, 4.0f, 1, 1};
        case BodyProfile::G: return {1, 8.0f, 1, 1};
        case BodyProfile::GN: return {1, 8.0f, 0, 1};
        case BodyProfile::R8: return {0, 8.0f, 1, 0};
        case BodyProfile::R:
        case BodyProfile::None: break;
    }
    return {0, 4.0f, 1, 0};
}

// Without services this is empty, so the built paths start at "\Resources".
std::string Directory() {
    Orvane::GameServices* services = Orvane::GetServices();
    return services ? services->GetDirectory() : std::string();
}

// Bodies are made unless this side is a network client.
bool BuildsBodies() {
    Orvane::Game* game = Orvane::GetGame();
    // With no game at all, bodies are built.
    if (!game) return true;
    const Orvane::NetworkPort& network = game->GetNetworkEngine();
    // A game that is not networked, or a server, builds bodies; only a network client skips them.
    return !network.IsNetworkGame() || network.IsServer();
}

// The allocation tag of the layer being built and the row's position in it.
struct Tag {
    // Placement new receives file and line as an allocation tag. BuildLayerContent passes the
    // layer's source tag and the row's 1-based position in that layer.
    const char* file;
    int line;
};

// One allocation form shared by every class Construct can pick.
template <class T>
Orvane::Sprite* Make(const Tag& tag, const std::vector<Orvane::SpriteAnimation*>& animations) {
    return new (tag.file, tag.line) T(animations);
}

// Sprite, class_FPSText and class_tilemap all fall through to a plain Orvane::Sprite. Text, chunk
// and margin rows never reach this, because BuildLayerContent sends them to their own builders.
Orvane::Sprite* Construct(LevelClass objectClass, const Tag& tag,
                          const std::vector<Orvane::SpriteAnimation*>& animations) {
    switch (objectClass) {
        case LevelClass::cursor_Class: return Make<cursor_Class>(tag, animations);
        case LevelClass::class_arrowBlock: return Make<class_arrowBlock>(tag, animations);
        case LevelClass::class_movableObject: return Make<class_movableObject>(tag, animations);
        case LevelClass::class_rock: return Make<class_rock>(tag, animations);
        case LevelClass::class_groundGold: return Make<class_groundGold>(tag, animations);
        case LevelClass::class_arrow: return Make<class_arrow>(tag, animations);
        case LevelClass::class_airGold: return Make<class_airGold>(tag, animations);
        case LevelClass::class_lever: return Make<class_lever>(tag, animations);
        case LevelClass::class_enemy: return Make<class_enemy>(tag, animations);
        case LevelClass::class_endObject: return Make<class_endObject>(tag, animations);
        case LevelClass::class_switch: return Make<class_switch>(tag, animations);
        case LevelClass::class_controller: return Make<class_controller>(tag, animations);
        case LevelClass::class_character_gob: return Make<class_character_gob>(tag, animations);
        case LevelClass::class_character_lep: return Make<class_character_lep>(tag, animations);
        case LevelClass::class_character_golem: return Make<class_character_golem>(tag, animations);
        case LevelClass::class_character_monkey: return Make<class_character_monkey>(tag, animations);
        case LevelClass::class_trap: return Make<class_trap>(tag, animations);
        case LevelClass::Sprite:
        case LevelClass::class_FPSText:
        case LevelClass::class_tilemap: break;
    }
    return new (tag.file, tag.line) Orvane::Sprite(animations);
}

// The file names the builders load.
std::string SheetPath(const LevelAnimationData& data) {
    // An animation named "x" gives <dir>\Resources\Animations\x.png.
    return Directory() + "\\Resources\\Animations\\" + data.name + ".png";
}
std::string ChunkFolder(const LevelLayerData& layerData, const LevelObjectData& row) {
    // The folder ends with a backslash, so file names can be appended directly.
    return Directory() + "\\Resources\\TileMaps\\" + layerData.levelName + "\\" + row.resource + "\\";
}
std::string BankPath(const LevelLayerData& layerData, const LevelObjectData& row) {
    // Chunk 3 gives <folder>tileBank_tileMap3.png.
    return ChunkFolder(layerData, row) + "tileBank_tileMap" + std::to_string(row.chunk) + ".png";
}
std::string MarginBankPath(const LevelLayerData& layerData, const LevelObjectData& row) {
    return ChunkFolder(layerData, row) + "tileBank_margin.png";
}

// Loads the row's animations, constructs the class, adds a body when there is a profile and this
// side builds bodies, then applies the setters and adds the sprite to the layer. The returned
// pointer is the object BuildLayerContent records in the row's slot.
Orvane::GameObject* BuildSprite(MyLevelFactory& factory, Orvane::Layer& layer, int32_t layerIndex,
                                const LevelObjectData& row, const Tag& tag) {
    // The list holds a count on every animation until the object is made.
    std::vector<Core::Ref<Orvane::SpriteAnimation>> held;
    // Raw pointers in the same order as held; this is the list the class constructors take.
    std::vector<Orvane::SpriteAnimation*> animations;
    held.reserve(static_cast<std::size_t>(row.animationCount));
    // Animations come from the row's run in kLevelAnimationData, starting at firstAnimation.
    for (int32_t a = 0; a < row.animationCount; ++a) {
        const LevelAnimationData& data = kLevelAnimationData[row.firstAnimation + a];
        // Every frame gets the animation's one delay: 4 frames with delay 0.1 give {0.1, 0.1, 0.1,
        // 0.1}.
        const std::vector<float> delays(static_cast<std::size_t>(data.frames), data.delay);
        held.emplace_back(new (tag.file, tag.line)
                              Orvane::SpriteAnimation(SheetPath(data), data.columns, data.rows, delays));
        held.back()->SetName(data.name);
        animations.push_back(held.back().Get());
    }
    // The Ref holds the sprite while it is configured.
    Core::Ref<Orvane::Sprite> sprite = Construct(row.objectClass, tag, animations);

    if (row.body != BodyProfile::None && BuildsBodies()) {
        const Profile profile = ProfileOf(row.body);
        // The unique_ptr owns the body until release hands it to AddCollision.
        std::unique_ptr<Collision2D::DynamicObject> body(new (tag.file, tag.line) Collision2D::DynamicObject());
        // The actor comes from the factory by the row's actor index, the same index set on the
        // sprite below.
        body->SetCollisionActor(factory.GetCollisionActor(row.actor), 0, 0);
        body->SetCollisionType(profile.type);
        body->SetCollisionThickness(profile.thickness);
        body->SetBoundingRectangleCheckingTileMap(profile.checksTileMap);
        body->SetZCollision(0);
        body->SetCanCollid(0, 1);
        body->SetUpdateOnIdle(profile.idle);
        // The body goes into the collision layer of the layer being built.
        sprite->AddCollision(body.release(), layer.GetCollisionLayerIndex());
    }

    sprite->SetName(row.name);
    sprite->SetCollisionActorIndex(row.actor);
    sprite->SetOpacity(row.opacity);
    sprite->Play(row.play);
    sprite->SetPosition(Math::Vector2D(row.x, row.y));
    // The animation is set before the frame, so the frame index refers to the row's animation.
    sprite->SetCurrentAnimationIndex(row.anim, false);
    sprite->SetCurrentFrameIndex(row.frame, false);
    sprite->SetLoop(row.loop);
    sprite->SetAnimationSpeed(1.0f);
    sprite->SetFlipHorizontal(row.flipHorizontal);
    sprite->SetFlipVertical(false);
    sprite->SetLifeTime(0.0f);
    sprite->SetVisible(row.visible);
    sprite->SetRotationAngle(row.rotation);
    sprite->SetScale(row.scaleX, row.scaleY);
    sprite->SetCenter(Math::Vector2D(0.0f, 0.0f));
    sprite->SetZOrder(row.z);
    // An uncoloured row keeps the sprite's default modulation colour.
    if (row.coloured) sprite->SetModulationColor(row.colour);
    if (layerIndex == kHudLayer) sprite->SetHUDObject(true);
    // Added only after every setter has run.
    layer.AddGameObject(sprite.Get(), false, nullptr);
    return sprite.Get();
}

Orvane::GameObject* BuildText(Orvane::Layer& layer, const LevelObjectData& row, const Tag& tag) {
    // The font path is the game directory joined to the row's resource.
    Core::Ref<class_FPSText> text = new (tag.file, tag.line) class_FPSText("MyText", Directory() + row.resource);
    text->SetName(row.name);
    text->SetPosition(Math::Vector2D(row.x, row.y));
    text->SetLifeTime(0.0f);
    text->SetVisible(row.visible);
    text->SetRotationAngle(row.rotation);
    text->SetScale(row.scaleX, row.scaleY);
    text->SetCenter(Math::Vector2D(0.0f, 0.0f));
    text->SetOpacity(row.opacity);
    text->SetZOrder(row.z);
    // Texts get the HUD flag whatever layer they are built in.
    text->SetHUDObject(true);
    layer.AddGameObject(text.Get(), false, nullptr);
    return text.Get();
}

// A tile map's setters: its lower-left corner at the row's place.
void SetMapFields(class_tilemap& map, const LevelObjectData& row) {
    map.SetPosition(Math::Vector2D(row.x, row.y));
    map.SetName(row.name);
    map.SetLifeTime(0.0f);
    map.SetVisible(row.visible);
    map.SetRotationAngle(row.rotation);
    map.SetScale(row.scaleX, row.scaleY);
    map.SetCenter(Math::Vector2D(0.0f, 0.0f));
    map.SetOpacity(row.opacity);
    map.SetZOrder(row.z);
}

// Builds a 32 x 32 tile map from the chunk's bank and rendering file. Its collision tile map is
// read from the matching collision file, placed at the same corner, and attached in the layer's
// collision layer.
Orvane::GameObject* BuildChunk(Orvane::Layer& layer, const LevelLayerData& layerData, const LevelObjectData& row,
                               const Tag& tag) {
    const std::string folder = ChunkFolder(layerData, row);
    // k is the chunk digit shared by the bank, rendering and collision file names.
    const std::string k = std::to_string(row.chunk);
    Core::Ref<Orvane::TileBank> bank = new (tag.file, tag.line) Orvane::TileBank(BankPath(layerData, row));
    // Chunk maps are always 32 x 32 cells; the row's columns and rows are not read here.
    Core::Ref<class_tilemap> map = new (tag.file, tag.line)
        class_tilemap(kChunkTiles, kChunkTiles, bank, folder + "rendering_tileMap" + k + ".txt");
    const Math::Vector2D corner(row.x, row.y);
    SetMapFields(*map, row);

    std::unique_ptr<Collision2D::TileMap> collision(new (tag.file, tag.line) Collision2D::TileMap());
    collision->ReadInformation(folder + "collision_tileMap" + k + ".txt");
    collision->SetBoundingRectangle(kChunkSide, 0.0f, kChunkSide, 0.0f);
    // The collision map sits at the same lower-left corner as the drawn map.
    collision->SetPosition(corner);
    collision->SetZCollision(0);
    map->AddCollision(collision.release(), layer.GetCollisionLayerIndex());
    layer.AddGameObject(map.Get(), false, nullptr);
    return map.Get();
}

// The cell of the margin map where one of its level's chunks starts (0, 0
// without chunks). The margin map's engine chunks line up with it, so that
// those under the level's chunks hold no tile, and the camera, which at rest
// keeps its view inside the level's chunks, then draws nothing of it.
std::pair<int32_t, int32_t> MarginChunkOrigin(const LevelLayerData& layerData, const LevelObjectData& margin) {
    // Scans every layer of the same level, not only this one, and takes the first chunk row in
    // table order.
    for (const LevelLayerData& data : kLevelLayerData) {
        if (data.level != layerData.level) continue;
        for (int32_t i = data.firstObject; i < data.firstObject + data.count; ++i) {
            const LevelObjectData& row = kLevelObjectData[i];
            if (row.kind != LevelObjectKind::Chunk) continue;
            // The chunk's offset from the margin, in cells, rounded to the nearest whole cell: a
            // chunk at x = 1024 with the margin at x = 512 gives (1024 - 512) / 16 = 32.
            return {static_cast<int32_t>(std::lround((row.x - margin.x) / kCellSide)),
                    static_cast<int32_t>(std::lround((row.y - margin.y) / kCellSide))};
        }
    }
    return {0, 0};
}

Orvane::GameObject* BuildMargin(Orvane::Layer& layer, const LevelLayerData& layerData, const LevelObjectData& row,
                                const Tag& tag) {
    const std::string folder = ChunkFolder(layerData, row);
    Core::Ref<Orvane::TileBank> bank = new (tag.file, tag.line) Orvane::TileBank(MarginBankPath(layerData, row));
    // Column and row offsets that line the margin's own chunks up with the level's.
    const auto [originColumn, originRow] = MarginChunkOrigin(layerData, row);
    Core::Ref<class_tilemap> map = new (tag.file, tag.line)
        class_tilemap(row.columns, row.rows, bank, folder + "rendering_margin.txt", originColumn, originRow);
    SetMapFields(*map, row);
    // No collision is added for a margin.
    layer.AddGameObject(map.Get(), false, nullptr);
    return map.Get();
}

}  // namespace

int32_t GetLevelObjectCount() { return kObjectCount; }

const LevelObjectData& GetLevelObject(int32_t index) { return kLevelObjectData[index]; }

const LevelAnimationData& GetLevelAnimation(int32_t index) { return kLevelAnimationData[index]; }

// Collects the image files a level's build will load, each named the way the builders name it.
std::vector<LevelImage> ListLevelImages(int32_t level) {
    std::vector<LevelImage> images;
    // Sheets load with mipmaps (Orvane::SpriteAnimation), banks without
    // (Orvane::TileBank).
    auto add = [&](std::string file, bool mipmaps) {
        // Each add scans the list, so a file already listed keeps its first position and its first
        // mipmap setting.
        const auto same = [&](const LevelImage& image) { return image.file == file; };
        if (std::none_of(images.begin(), images.end(), same)) images.push_back({std::move(file), mipmaps});
    };
    for (const LevelLayerData& layerData : kLevelLayerData) {
        if (layerData.level != level) continue;
        for (int32_t i = layerData.firstObject; i < layerData.firstObject + layerData.count; ++i) {
            const LevelObjectData& row = kLevelObjectData[i];
            // Chunks and margins add their tile banks; text rows add nothing.
            if (row.kind == LevelObjectKind::Chunk) add(BankPath(layerData, row), false);
            if (row.kind == LevelObjectKind::Margin) add(MarginBankPath(layerData, row), false);
            if (row.kind != LevelObjectKind::Sprite) continue;
            // Sprites add one sheet per animation in their run.
            for (int32_t a = 0; a < row.animationCount; ++a)
                add(SheetPath(kLevelAnimationData[row.firstAnimation + a]), true);
        }
    }
    return images;
}

// A linear scan returning the first row with this level and layer.
const LevelLayerData* GetLevelLayer(int32_t level, int32_t layer) {
    for (const LevelLayerData& data : kLevelLayerData) {
        if (data.level == level && data.layer == layer) return &data;
    }
    return nullptr;
}

// A layer without a row in the table builds no objects, but still loads its collision file.
void BuildLayerContent(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    if (const LevelLayerData* data = GetLevelLayer(level, layerIndex)) {
        for (int32_t i = 0; i < data->count; ++i) {
            const int32_t index = data->firstObject + i;
            const LevelObjectData& row = kLevelObjectData[index];
            // Line numbers start at 1 for the layer's first row.
            const Tag tag{data->sourceTag, i + 1};
            Orvane::GameObject* object = nullptr;
            // The switch covers all four kinds, so object is set before the handle is read.
            switch (row.kind) {
                case LevelObjectKind::Sprite: object = BuildSprite(factory, layer, layerIndex, row, tag); break;
                case LevelObjectKind::Text: object = BuildText(layer, row, tag); break;
                case LevelObjectKind::Chunk: object = BuildChunk(layer, *data, row, tag); break;
                case LevelObjectKind::Margin: object = BuildMargin(layer, *data, row, tag); break;
            }
            const int32_t handle = object->GetHandle();
            // The slot is indexed by the row's place in the whole object table, the same index
            // GetContentObject takes.
            g_slots[static_cast<std::size_t>(index)] = handle;
            // The carrier row keeps the jewel already recorded and the jewel row keeps the
            // carrier, so the record ends up with both whichever row is built first.
            if (row.record == LevelRecord::Carrier) factory.SetJewelRecord(handle, factory.GetJewel());
            if (row.record == LevelRecord::Jewel) factory.SetJewelRecord(factory.GetJewelCarrier(), handle);
        }
    }
    // Collision loads only after every row of the layer exists.
    LoadLayerCollision(layer, level, layerIndex);
}

void InstallLevelContent() {
    // Registering the slots lets the factory's ResetLevelGlobals zero them between builds.
    MyLevelFactory::RegisterContentSlots(g_slots.data(), g_slots.size());
    for (int32_t level = 0; level < kLevelCount; ++level) {
        for (int32_t layer = 0; layer < GetLevelLayerCount(level); ++layer) {
            // Every layer gets the same builder; it finds its own rows through GetLevelLayer.
            SetLayerBuilder(level, layer, &BuildLayerContent);
        }
    }
}

Orvane::GameObject* GetContentObject(int32_t index) {
    // An index outside the table gives null.
    if (index < 0 || index >= kObjectCount) return nullptr;
    // Resolve turns the handle stored by the last build back into an object.
    return Resolve<Orvane::GameObject>(g_slots[static_cast<std::size_t>(index)]);
}

}  // namespace Ambleroot
