#pragma once
// The state digest of a running MyGame: canonical lines of what a player
// could see or what decides the next frames, then FNV-1a 64 over them.
// Tests pin digests at fixed frames of an input script; on a mismatch they
// print the lines.
//
//   level <index> <name>
//   game paused <0|1> volume <f> won <0|1> fade-change <0|1> "<pending name>"
//   fade <state> screen-opacity <f>
//   menu pages <hex> selected <n>                 (menu levels only)
//   layer <index> "<name>"
//     <class> "<name>" pos <f> <f> rot <f> visible <0|1> opacity <f> anim "<name>" frame <n>
//     <class> "<name>" pos ... opacity <f> tiles <columns>x<rows> <hex>   (tile maps)
//   sound "<name>" "<path from \Resources on>" volume <f> loop <0|1>
//   title "<window title>"
//   random <state>
//
// Objects are a layer's started ones in id order; sprites add their
// animation and frame, tile maps the FNV-1a 64 digest of their tiles (each
// cell's tile number, visibility and flips, column by column): the ground a
// stage shows. Never in it: handles, addresses, the game's folder
// and the frame-rate text's text. Floats are written as their bits and a
// readable value, so equal bits give equal lines.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_MenuMechanics.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_class_camera.h"
#include "CollisionScene.h"
#include "Core_Hash.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Random.h"
#include "Orvane_Sound.h"
#include "Orvane_Sprite.h"
#include "Orvane_TileMap.h"

namespace gd {

inline std::string Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char text[48];
    std::snprintf(text, sizeof text, "%08" PRIx32 "(%.6g)", bits, static_cast<double>(value));
    return text;
}

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A resource path from its "\Resources\" on: the same in every build folder.
inline std::string ResourcePath(const std::string& path) {
    const std::size_t at = path.find("\\Resources\\");
    return at == std::string::npos ? path : path.substr(at);
}

inline void AddMenu(const Ambleroot::MenuMechanics& menu, std::vector<std::string>& lines) {
    char text[64];
    std::snprintf(text, sizeof text, "menu pages %02" PRIx32 " selected %" PRId32, menu.GetPages(), menu.GetSelected());
    lines.emplace_back(text);
}

// "<columns>x<rows> <hex>": a tile map's cells, column by column, each its
// tile number, visible bit and flips.
inline std::string TilesDigest(const Orvane::TileMap& map) {
    Core::Fnv1a64 hash;
    for (int32_t column = 0; column < map.GetColumnsCount(); ++column) {
        for (int32_t row = 0; row < map.GetRowsCount(); ++row) {
            const int32_t cell[4] = {map.GetTile(column, row).GetCollisionRecord(), map.GetVisibleTile(column, row),
                                     map.GetFlipHorizontal(column, row), map.GetFlipVertical(column, row)};
            hash.Add(cell, sizeof cell);
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%" PRId32 "x%" PRId32 " %016" PRIx64, map.GetColumnsCount(), map.GetRowsCount(),
                  hash.value);
    return text;
}

inline std::string ObjectLine(Orvane::GameObject& object) {
    std::string line = std::string("  ") + object.GetClassName() + " " + Quoted(object.GetName()) + " pos " +
                       Float(object.GetPosition().x) + " " + Float(object.GetPosition().y) + " rot " +
                       Float(object.GetRotationAngle()) + " visible " + (object.GetVisible() ? "1" : "0") +
                       " opacity " + Float(object.GetOpacity());
    if (const auto* sprite = dynamic_cast<const Orvane::Sprite*>(&object)) {
        line += " anim " + Quoted(sprite->GetCurrentAnimationName()) + " frame " +
                std::to_string(sprite->GetCurrentFrameIndex());
    }
    if (const auto* map = dynamic_cast<const Orvane::TileMap*>(&object)) line += " tiles " + TilesDigest(*map);
    return line;
}

inline std::vector<std::string> DigestLines(MyGame& game) {
    std::vector<std::string> lines;
    Orvane::Level* level = game.GetCurrentLevel();
    lines.push_back("level " + std::to_string(game.GetCurrentLevelIndex()) + " " +
                    (level ? level->GetNameRef() : std::string("-")));
    lines.push_back(std::string("game paused ") + (game.IsPaused() ? "1" : "0") + " volume " + Float(game.GetVolume()) +
                    " won " + (game.IsGameWon() ? "1" : "0") + " fade-change " +
                    (game.IsFadeChangePending() ? "1" : "0") + " " + Quoted(game.GetPendingLevelName()));
    const class_camera* camera = game.GetRegisteredCamera();
    const Orvane::Sprite* screen = Ambleroot::FindObject<Orvane::Sprite>("obj_fadeScreen");
    lines.push_back("fade " + (camera ? camera->GetFadeMachine()->GetCurrentStateName() : std::string("-")) +
                    " screen-opacity " + (screen ? Float(screen->GetOpacity()) : std::string("-")));
    if (const auto* menu = dynamic_cast<const Ambleroot::MenuLevel*>(level)) AddMenu(menu->GetMenu(), lines);
    std::vector<Orvane::GameObject*> objects;
    for (int32_t i = 0; level && i < level->GetLayersCount(); ++i) {
        const Orvane::Layer* layer = level->GetLayer(i);
        if (!layer) continue;
        lines.push_back("layer " + std::to_string(i) + " " + Quoted(layer->GetName()));
        layer->GetGameObjects(objects);
        for (Orvane::GameObject* object : objects) {
            if (object) lines.push_back(ObjectLine(*object));
        }
    }
    for (const char* name : {"sound1", "music1"}) {
        if (const auto* sound = Ambleroot::FindObject<Orvane::Sound>(name)) {
            lines.push_back(std::string("sound ") + Quoted(name) + " " + Quoted(ResourcePath(sound->GetFileName())) +
                            " volume " + Float(sound->GetVolume()) + " loop " + (sound->GetLooping() ? "1" : "0"));
        }
    }
    lines.push_back("title " + Quoted(game.GetTitle()));
    lines.push_back("random " + std::to_string(Orvane::Random::GetState()));
    return lines;
}

inline uint64_t Digest(const std::vector<std::string>& lines) {
    collision_scene::ResultHash hash;
    for (const std::string& line : lines) {
        hash.Add(line.data(), line.size());
        hash.Add("\n", 1);
    }
    return hash.value;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace gd
