/*
 * Implements the Text node, which lays out a string with a bitmap font as a mesh of quads, six
 * vertices per character, rebuilt on every draw. The constructor and Load create the effect from
 * the screen flag. Save keeps the font by name, and Load rebuilds it from the fonts folder. Draw
 * builds the mesh, culls its bounds through the parent's world matrix unless the text is HUD, and
 * queues one item; texts flagged as screen are not drawn here.
 */
#include "Engine_Text.h"

#include <algorithm>
#include <cmath>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Engine_Group.h"
#include "Engine_LoadPaths.h"
#include "Engine_SceneGraph.h"
#include "Internal_RenderQueue.h"
#include "Math_Vector4D.h"

namespace Engine {

// Screen and scene texts get different effects; Load calls this again because the loaded flag can
// differ from the constructed one.
Core::Ref<Renderer::Effect> Text::MakeEffect(bool screen) {
    return screen ? Renderer::Effect::CreateTexturedBlendedNearestEffect()
                  : Renderer::Effect::CreateTexturedBlendedEffect();
}

Text::Text(const std::string& text, bool screen) : text_(text), screen_(screen), effect_(MakeEffect(screen)) {
    mesh_ = new (CORE_HERE) Mesh();
    const int32_t n = static_cast<int32_t>(text_.size());
    // One submesh spans six indices per character: "Hi" gives 0..11, and an empty string gives
    // 0..-1.
    mesh_->AddSubMesh(SubMesh(0, 6 * n - 1, -1, true));
    mesh_->AddEffect(effect_);
}

// The mesh is cloned, so BuildMesh on one text never rewrites the other's mesh; the font and
// effect references are shared.
Text::Text(const Text& other)
    : Node(other),
      color(other.color),
      opacity(other.opacity),
      text_(other.text_),
      mesh_(other.mesh_ ? other.mesh_->Clone() : nullptr),
      font_(other.font_),
      vector_(other.vector_),
      screen_(other.screen_),
      reservedA_(other.reservedA_),
      reservedB_(other.reservedB_),
      effect_(other.effect_),
      reservedC_(other.reservedC_),
      reservedD_(other.reservedD_) {}

Text::~Text() {
    effect_.Reset();
    font_.Reset();
    mesh_.Reset();
}

Text* Text::Clone() const { return new (CORE_HERE) Text(*this); }

// Writes the text, the font name (empty without a font), colour, opacity, vector, screen flag and
// four reserved floats, in the order Load reads them.
void Text::Save(Core::File& file) {
    Node::Save(file);
    Core::WriteString(file, text_);
    Core::WriteString(file, font_ ? font_->GetName() : std::string());
    const float c[4] = {color.r, color.g, color.b, color.a};
    Math::WriteFloat4(file, c);
    file.WriteFloat(opacity);
    file.WriteFloat(vector_.x);
    file.WriteFloat(vector_.y);
    file.WriteBool(screen_);
    file.WriteFloat(reservedA_);
    file.WriteFloat(reservedB_);
    file.WriteFloat(reservedC_);
    file.WriteFloat(reservedD_);
}

void Text::Load(Core::File& file) {
    Node::Load(file);
    Core::ReadString(file, text_);
    std::string fontName;
    Core::ReadString(file, fontName);
    float c[4];
    Math::ReadFloat4(file, c);
    color = Renderer::Color(c[0], c[1], c[2], c[3]);
    opacity = file.ReadFloat();
    vector_.x = file.ReadFloat();
    vector_.y = file.ReadFloat();
    screen_ = file.ReadBool();
    reservedA_ = file.ReadFloat();
    reservedB_ = file.ReadFloat();
    reservedC_ = file.ReadFloat();
    reservedD_ = file.ReadFloat();
    // The font is replaced only when a name was stored and every read succeeded; otherwise the
    // previous font stays.
    if (!fontName.empty() && !file.HasFailed()) {
        // A stored name outside the fonts folder falls back to the default font.
        std::string path;
        font_ = new (CORE_HERE) BitmapFont(FontPath(fontName, path) ? path : std::string());
    }
    // Recreated even after a failed read, from whatever screen flag was read.
    effect_ = MakeEffect(screen_);
}

void Text::Update(float dt) { CallUpdateCallback(dt); }

// Needs font_, mesh_ and effect_ set. Every character adds exactly six positions and texture
// coordinates to match the submesh, and blanks add zero vertices. The pen starts at (0, 0), moves
// right by advances and moves down by the line height at each line break. Returns false when no
// quad was drawn, leaving the bounds untouched.
bool Text::BuildMesh(float& minX, float& minY, float& maxX, float& maxY) {
    const float cell = static_cast<float>(font_->GetCellSize());
    const std::size_t n = text_.size();
    mesh_->Clear();
    mesh_->AddSubMesh(SubMesh(0, static_cast<int32_t>(6 * n) - 1, -1, true));
    effect_->SetTexture(1, font_->GetTexture());
    mesh_->ReservePositions(static_cast<uint32_t>(6 * n));
    mesh_->ReserveTexCoords(static_cast<uint32_t>(6 * n));

    const Glyph space = font_->GetGlyph(' ');
    const Math::Vector3D zero(0.0f, 0.0f, 0.0f);
    auto emptyQuad = [&]() {
        for (int i = 0; i < 6; ++i) {
            mesh_->AddPosition(zero);
            mesh_->AddTexCoord(TexCoord(0.0f, 0.0f));
        }
    };

    bool any = false;
    float x = 0.0f;
    float y = 0.0f;
    for (char raw : text_) {
        // Bytes above 127 become negative codes: byte 0xE9 gives -23.
        const int32_t ch = static_cast<signed char>(raw);
        switch (ch) {
            case '\n':
                y -= font_->GetLineHeight();
                x = 0.0f;
                emptyQuad();
                continue;
            case ' ':
                x += static_cast<float>(space.advance);
                emptyQuad();
                continue;
            case '\t':
                // A tab moves four space widths and draws nothing.
                x += 4.0f * static_cast<float>(space.advance);
                emptyQuad();
                continue;
            case '\r': emptyQuad(); continue;
            default: break;
        }
        const Glyph g = font_->GetGlyph(ch);
        const GlyphTexCoords t = font_->GetGlyphTexCoords(ch);
        // At a line start, the raw bearing is used and no spacing is added. Elsewhere, the bearing
        // is rounded up and spacing is added before the glyph and taken off after it. Example: x
        // 10, bearing 1.2, spacing 1 and advance 8 give shift 2, origin 11 and left 9, and x ends
        // at 18.
        float shift = g.bearing;
        if (x != 0.0f) {
            shift = std::ceil(g.bearing);
            x += static_cast<float>(g.spacing);
        }
        const float origin = x;
        x = origin + static_cast<float>(g.advance);
        if (x != 0.0f) x -= static_cast<float>(g.spacing);

        const float left = origin - shift;
        // A cell-by-cell square whose bottom edge is the pen's y, so later lines sit below as y
        // goes negative.
        const Math::Vector3D k[4] = {Math::Vector3D(left, y, 0.0f), Math::Vector3D(left + cell, y, 0.0f),
                                     Math::Vector3D(left + cell, y + cell, 0.0f), Math::Vector3D(left, y + cell, 0.0f)};
        // Two triangles, 0-1-2 and 2-3-0, with each corner taking its (u, v) pair from the glyph's
        // coordinates.
        static const int kOrder[6] = {0, 1, 2, 2, 3, 0};
        for (int corner : kOrder) {
            mesh_->AddPosition(k[corner]);
            mesh_->AddTexCoord(TexCoord(t.uv[2 * corner], t.uv[2 * corner + 1]));
        }
        // The first visible quad sets the bounds, and later quads only widen them.
        if (!any) {
            minX = left;
            maxX = left + cell;
            minY = y;
            maxY = y + cell;
            any = true;
        } else {
            minX = std::min(minX, left);
            maxX = std::max(maxX, left + cell);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y + cell);
        }
    }
    return any;
}

void Text::Draw() {
    // Screen texts, empty strings, and texts missing a font, mesh or effect draw nothing here.
    if (!visible_ || text_.empty() || screen_ || !font_ || !mesh_ || !effect_) return;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    // A text of blanks and line breaks has no quad to show.
    if (!BuildMesh(minX, minY, maxX, maxY)) return;

    const Math::Matrix4x4 parentWorld = ParentWorldMatrix();
    if (!hud_) {
        // The text's x and y bounds with depth -1 to 0, moved by the parent's world matrix for the
        // view test.
        const Math::Frustum box = BoundingVolume::MakeBox(minX, maxX, minY, maxY, -1.0f, 0.0f);
        if (SceneGraph::IsOutsideCurrentView(BoundingVolume::MoveCorners(box, parentWorld))) return;
    }
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    RenderItem item;
    item.worldMatrix = parentWorld;
    // Alpha comes from opacity; color.a is not used here.
    item.color = Renderer::Color(color.r, color.g, color.b, opacity);
    item.effect = effect_;
    item.mesh = mesh_;
    item.subMeshIndex = 0;
    item.primitiveKind = Renderer::PrimitiveTriangles;
    item.overlay = hud_;
    queue->Add(item);
}

// Registers an empty, non-screen text for the class registry to fill through Load.
CORE_REGISTER_CLASS("Engine::Text", []() { return new (CORE_HERE) Text(std::string(), false); })

}  // namespace Engine
