#pragma once
// Skin images: one record of a skin drawn as a nine-slice (corners keep
// their size, edges and centre stretch).
//
// A skin is a folder under the skins folder holding <name>.gui and
// <name>.png. The ".gui" file (little-endian, no header): int32 N, then N
// records of eight floats in image pixels, origin at the image's lower-left
// corner:
//
//   x, y, width, height   the record's rectangle in the image
//   left                  width of the left column
//   right                 where the right column starts (from x)
//   bottom                height of the bottom row
//   top                   where the top row starts (from y)
//
// A missing or damaged file, a file without records, or an image without
// pixels gives an empty image: it draws nothing and ignores record choices.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Object.h"
#include "Gui_Graphics.h"
#include "Gui_Rectangle.h"
#include "Math_Vector2D.h"
#include "Renderer_Color.h"
#include "Renderer_ITexture.h"

namespace GUI {

struct SkinRecord {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;

    static constexpr std::size_t kBytes = 32;
    void Write(Core::File& file) const;
    // A record with a field that is not finite reads as all zeros.
    void Read(Core::File& file);
};

// Largest ".gui" file read: its count and 32,767 records, far above any real skin.
constexpr std::size_t kMaxSkinFileBytes = std::size_t{1} << 20;
// Reads the records of a ".gui" file (engine path); false (and no record)
// when the file is missing or damaged, or larger than kMaxSkinFileBytes
// (refused unread, with a line in the log).
bool ReadSkinFile(const std::string& path, std::vector<SkinRecord>& records);

class GuiImage : public Core::Object {
public:
    // The nine parts, in screen orientation (y up).
    enum Part { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight, kPartCount };

    // skinPath: the skins folder, the skin's name as a folder and the name
    // again (GetSkinPath); empty for an image that Load fills.
    GuiImage(const std::string& skinPath, const Math::Vector2D& size);
    ~GuiImage() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "GUI::GuiImage"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(GuiImage)); }

    // A new image of another skin keeping the visible flag, opacity, size,
    // depth, colour and (when the new skin has it) the selected record; its
    // position is (0, 0).
    Core::Ref<GuiImage> CloneWithSkin(const std::string& skinPath) const;

    // Each marks the image for a refresh only when the value changes.
    void SetWidth(float width);
    void SetHeight(float height);
    void SetSize(const Math::Vector2D& size) {
        SetWidth(size.x);
        SetHeight(size.y);
    }
    void SetPosition(const Math::Vector2D& position);
    void SetDepth(float depth);
    void SetOpacity(float opacity);
    void SetColor(const Renderer::Color& color);
    void SetVisible(bool visible) { visible_ = visible; }
    // Ignored for an index out of range or the selected one.
    void SelectRecord(int32_t index);

    // Queues the parts of at least 1 x 1, refreshed first when something
    // changed or the clip rectangle differs from the last one.
    void Draw(const NRectangle& clip);

    const std::string& GetSkinPath() const { return skinPath_; }
    float GetOpacity() const { return opacity_; }
    float GetWidth() const { return width_; }
    float GetHeight() const { return height_; }
    float GetDepth() const { return depth_; }
    bool GetVisible() const { return visible_; }
    const Renderer::Color& GetColor() const { return color_; }
    const Math::Vector2D& GetPosition() const { return position_; }
    int32_t GetSelectedRecord() const { return selected_; }
    int32_t GetRecordCount() const { return static_cast<int32_t>(records_.size()); }
    const TRectangle& GetPart(int part) const { return parts_[part]; }
    const Core::Ref<ImageRenderContext>& GetRenderContext(int part) const { return contexts_[part]; }
    Core::Ref<Renderer::ITexture> GetTexture() const { return texture_; }
    bool IsDirty() const { return dirty_; }
    // Times the render contexts were refilled.
    int32_t GetRefreshCount() const { return refreshCount_; }
    // Records to draw from and an image with pixels.
    bool IsDrawable() const;

private:
    void LoadTexture();
    void BuildParts();
    void PlaceParts();
    void Refresh();
    void MakeRenderContexts();

    std::string skinPath_;
    TRectangle parts_[kPartCount];
    float leftWidth_ = 0.0f, rightWidth_ = 0.0f, topHeight_ = 0.0f, bottomHeight_ = 0.0f;
    Core::Ref<Renderer::ITexture> texture_;
    float textureWidth_ = 0.0f, textureHeight_ = 0.0f;
    bool visible_ = false;
    Renderer::Color color_{0.0f, 0.0f, 0.0f, 1.0f};
    float opacity_ = 1.0f;
    float width_ = 0.0f, height_ = 0.0f;
    float depth_ = 0.0f;
    Math::Vector2D position_;
    int32_t selected_ = 0;
    std::vector<SkinRecord> records_;
    Core::Ref<ImageRenderContext> contexts_[kPartCount];
    bool dirty_ = false;
    NRectangle clip_;
    int32_t refreshCount_ = 0;
};

}  // namespace GUI
