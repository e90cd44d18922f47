#pragma once
// class_groundGold: gold lying on the ground after the lep threw it. It
// lures guards, fades out over its 4 s life and is gone at once on a hole;
// a gone gold is destroyed in the following update.
//
// The sink test: a contact with a segment of code 105 (hole outlines), or a
// cell tagged 105 in the first touched tile map.
//
// Runs no script hooks; saved, network and script forms are
// Orvane::Sprite's.
#include <cstdint>
#include <vector>

#include "Orvane_Sprite.h"

class class_groundGold : public Orvane::Sprite {
public:
    static constexpr float kLifetime = 4.0f;

    explicit class_groundGold(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_groundGold(const class_groundGold& source) = default;
    class_groundGold() = default;

    class_groundGold* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_groundGold)); }
    void OnStart() override;
    void OnEnd() override {}
    // Nothing while hidden or while gameplay is inactive.
    void Update(float dt) override;

    float GetTimeLeft() const { return timeLeft_; }
    bool IsGone() const { return gone_; }

private:
    bool Sinks() const;

    float lifetime_ = kLifetime;
    float timeLeft_ = kLifetime;
    bool gone_ = false;
};
