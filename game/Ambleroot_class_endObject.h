#pragma once
// class_endObject: a stage's exit. In the first update with gameplay
// active in which it is visible it asks MyGame for "NextStage", once in its
// life whatever the answer (a request refused because no camera has started
// yet is spent). A loaded exit that is visible counts as having asked.
//
// Runs no script hooks; saved, network and script forms are
// Orvane::Sprite's.
#include <cstdint>
#include <vector>

#include "Ambleroot_Relinkable.h"
#include "Orvane_Sprite.h"

class class_endObject : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    explicit class_endObject(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_endObject(const class_endObject& source) = default;
    class_endObject() = default;

    class_endObject* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_endObject)); }
    void OnStart() override { requested_ = false; }
    void OnEnd() override {}
    void Update(float dt) override;
    // Requested := visible: a visible exit of a saved game has asked.
    void Relink() override { requested_ = GetVisible(); }

    bool IsRequested() const { return requested_; }

private:
    bool requested_ = false;
};
