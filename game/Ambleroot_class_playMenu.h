#pragma once
// class_playMenu: the level class of the thirteen play levels ("finalS1" to
// "finalS6b", levels 3 to 15). Its start unpauses the game: every build of a
// play level (start, restart, arrival) begins unpaused. Scripts see it as a
// "Level"; it saves only the level's own record.
#include <cstdint>

#include "Ambleroot_Relinkable.h"
#include "Orvane_Level.h"

class class_playMenu : public Orvane::Level, public Ambleroot::Relinkable {
public:
    class_playMenu() = default;

    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_playMenu)); }

    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    void Relink() override {}
};
