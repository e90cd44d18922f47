#pragma once
// Text nodes: a leaf that lays its string out with a bitmap font into a mesh
// of one quad per character and queues it each time it is drawn.
#include <cstdint>
#include <string>

#include "Engine_BitmapFont.h"
#include "Engine_Mesh.h"
#include "Engine_Node.h"
#include "Math_Vector2D.h"
#include "Renderer_Color.h"
#include "Renderer_Effect.h"

namespace Engine {

class Text : public Node {
public:
    // screen: use the nearest-filtered effect and draw nothing (no caller sets it).
    Text(const std::string& text, bool screen);
    // Node copy; the mesh cloned; font and effect shared.
    Text(const Text& other);
    ~Text() override;

    Text* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Engine::Text"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Text)); }

    bool IsLeaf() const override { return true; }
    // The update callback alone.
    void Update(float dt) override;
    void Submit(const Orvane::ViewFrustum&) override { Draw(); }
    void DrawTree() override { Draw(); }
    // Rebuilds the mesh and queues it unless it lies outside the view.
    void Draw() override;

    void SetText(const std::string& text) { text_ = text; }
    const std::string* GetText() const { return &text_; }
    void SetFont(Core::Ref<BitmapFont> font) { font_ = font; }
    Core::Ref<BitmapFont> GetFont() const { return font_; }
    Core::Ref<Mesh> GetMesh() const { return mesh_; }
    Core::Ref<Renderer::Effect> GetEffect() const { return effect_; }
    bool IsScreenText() const { return screen_; }

    // Drawn as (red, green, blue, opacity).
    Renderer::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;

    // Lays the text out into the mesh; returns false when no character has a
    // quad. min/max receive the laid-out box.
    bool BuildMesh(float& minX, float& minY, float& maxX, float& maxY);

private:
    static Core::Ref<Renderer::Effect> MakeEffect(bool screen);

    std::string text_;
    Core::Ref<Mesh> mesh_;
    Core::Ref<BitmapFont> font_;
    Math::Vector2D vector_;
    bool screen_ = false;
    float reservedA_ = 0.0f;
    float reservedB_ = 0.0f;
    Core::Ref<Renderer::Effect> effect_;
    float reservedC_ = 1.0f;
    float reservedD_ = 0.0f;
};

}  // namespace Engine
