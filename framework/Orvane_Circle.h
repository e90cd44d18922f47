#pragma once
// Orvane::Circle: a game object drawn as an outline circle (an engine circle
// of segments every 5 degrees under the object's node). Layers and sprites
// use circles to show collision circles; the object's opacity and
// modulation colour reach the outline at every tick.
//
// Saved form: the game object's record, then the radius (float).
#include "Engine_Lines.h"
#include "Orvane_GameObject.h"

namespace Orvane {

class Circle : public GameObject {
public:
    static constexpr int32_t kAngleStep = 5;  // degrees between outline points

    // The class registry's circle: no outline until Load.
    Circle() = default;
    explicit Circle(float radius);
    // The object part and a clone of the outline.
    Circle(const Circle& source);

    Circle* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Circle"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Circle)); }
    void UpdateRenderState(float dt) override;

    // Rebuilds the outline at once.
    void SetRadius(float radius);
    float GetRadius() const { return radius_; }
    Engine::Circle* GetOutline() const { return outline_.Get(); }

private:
    Core::Ref<Engine::Circle> outline_;
    float radius_ = 0.0f;
};

}  // namespace Orvane
