#pragma once
// Orvane::Line: a game object drawn as one line segment in its plane (z 0
// of its node). Layers and sprites use lines to show collision segments and
// bounding rectangles; the object's opacity and modulation colour reach the
// segment at every tick.
//
// Saved form: the game object's record, then the start and end points (two
// floats each).
#include "Engine_Lines.h"
#include "Math_Vector2D.h"
#include "Orvane_GameObject.h"

namespace Orvane {

class Line : public GameObject {
public:
    // The class registry's line: no segment until Load.
    Line() = default;
    Line(const Math::Vector2D& start, const Math::Vector2D& end);
    // The object part and a clone of the segment.
    Line(const Line& source);

    Line* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Line"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Line)); }
    void UpdateRenderState(float dt) override;

    void SetStart(const Math::Vector2D& point);
    void SetEnd(const Math::Vector2D& point);
    // (0, 0) without a segment.
    Math::Vector2D GetStart() const;
    Math::Vector2D GetEnd() const;
    Engine::Lines* GetSegment() const { return segment_.Get(); }

private:
    Core::Ref<Engine::Lines> segment_;
};

}  // namespace Orvane
