#pragma once
// class_startScreen: the level class of the title screen ("Title", level 2).
// Its start unpauses the game (a pause menu left for the title must not
// leave gameplay stopped). Scripts see it as a "Level"; it saves only the
// level's own record.
#include <cstdint>

#include "Ambleroot_Relinkable.h"
#include "Orvane_Level.h"

class class_startScreen : public Orvane::Level, public Ambleroot::Relinkable {
public:
    class_startScreen() = default;

    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_startScreen)); }

    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    void Relink() override {}
};
