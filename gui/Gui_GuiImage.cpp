/*
 * Draws one record of a skin as nine stretched parts. The constructor reads the records from
 * <skin>.gui and the texture from <skin>.png. BuildParts derives each part's size and texture
 * coordinates from the selected record, and PlaceParts its screen position; the setters rerun
 * whichever of these their value affects and mark the image dirty. Draw refills the nine render
 * contexts through the shared GraphicElement when dirty or when the clip changes, then queues the
 * parts of at least 1 x 1.
 */
#include "Gui_GuiImage.h"

#include <algorithm>
#include <cmath>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Gui_Folders.h"
#include "Internal_TextureOGL.h"
#include "PAL_File.h"
#include "PAL_System.h"

namespace GUI {

// The registry's factory passes an empty skin path, so the constructor only makes render contexts
// and the rest comes from Load.
CORE_REGISTER_CLASS("GUI::GuiImage",
                    [] { return new (CORE_HERE) GuiImage(std::string(), Math::Vector2D(32.0f, 32.0f)); })

namespace {

// Limits value to [0, high]: Clamp(15, 10) is 10, and Clamp(3, -1) is 0 because the lower bound is
// applied last.
float Clamp(float value, float high) { return std::max(0.0f, std::min(value, high)); }

}  // namespace

// ---------------------------------------------------------------- skin records

void SkinRecord::Write(Core::File& file) const {
    // Eight floats of 4 bytes each, the 32 of kBytes, in the order Read expects.
    for (float v : {x, y, width, height, left, right, bottom, top}) file.WriteFloat(v);
}

void SkinRecord::Read(Core::File& file) {
    // All eight fields are read before the check, so a bad record still consumes its 32 bytes and
    // the next record stays aligned.
    float* fields[] = {&x, &y, &width, &height, &left, &right, &bottom, &top};
    bool finite = true;
    for (float* field : fields) {
        *field = file.ReadFloat();
        finite = finite && std::isfinite(*field);
    }
    if (!finite) *this = SkinRecord();
}

bool ReadSkinFile(const std::string& path, std::vector<SkinRecord>& records) {
    records.clear();
    std::vector<uint8_t> bytes;
    PAL::ReadRefusal refusal;
    // Only a refusal for size is logged; kMaxSkinFileBytes >> 20 prints as 1.
    if (!PAL::ReadWholeFile(path, kMaxSkinFileBytes, bytes, &refusal)) {
        if (refusal == PAL::ReadRefusal::kTooLarge)
            PAL::WriteLog("Skin file \"" + path + "\" is larger than " + std::to_string(kMaxSkinFileBytes >> 20) +
                          " MiB: not read");
        return false;
    }
    Core::MemoryFile file(bytes.data(), bytes.size());
    int32_t count = 0;
    // ReadCount is given the record size; a failed count or a count of zero returns false with no
    // records.
    if (!file.ReadCount(count, SkinRecord::kBytes) || count == 0) return false;
    records.resize(static_cast<std::size_t>(count));
    for (SkinRecord& record : records) record.Read(file);
    // Any read failure inside the records drops all of them rather than keeping a partial list.
    if (file.HasFailed()) records.clear();
    return !records.empty();
}

// ---------------------------------------------------------------- image

GuiImage::GuiImage(const std::string& skinPath, const Math::Vector2D& size) {
    // Contexts exist even for an empty path, so Draw, Refresh and the destructor always have nine
    // to work with.
    MakeRenderContexts();
    if (skinPath.empty()) return;
    skinPath_ = skinPath;
    // The result is not checked: a failed read leaves no records, IsDrawable is false and the
    // parts stay zero-sized.
    ReadSkinFile(skinPath_ + ".gui", records_);
    opacity_ = 1.0f;
    visible_ = true;
    width_ = size.x;
    height_ = size.y;
    depth_ = 0.0f;
    // The texture size must be known before BuildParts, whose IsDrawable check and texture
    // coordinates depend on it.
    LoadTexture();
    color_ = Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f);
    selected_ = 0;
    BuildParts();
    dirty_ = true;
    PlaceParts();
}

GuiImage::~GuiImage() {
    for (auto& context : contexts_) context.Reset();
    records_.clear();
    texture_.Reset();
}

void GuiImage::MakeRenderContexts() {
    for (auto& context : contexts_) context = new (CORE_HERE) ImageRenderContext();
}

void GuiImage::LoadTexture() {
    texture_ = skinPath_.empty() ? Core::Ref<Renderer::ITexture>() : Renderer::LoadTexture(skinPath_ + ".png", false);
    // No texture gives sizes of 0, which IsDrawable rejects and which also keeps BuildParts from
    // dividing by them.
    textureWidth_ = texture_ ? static_cast<float>(texture_->GetWidth()) : 0.0f;
    textureHeight_ = texture_ ? static_cast<float>(texture_->GetHeight()) : 0.0f;
}

bool GuiImage::IsDrawable() const {
    return selected_ >= 0 && selected_ < GetRecordCount() && texture_ && textureWidth_ > 0.0f && textureHeight_ > 0.0f;
}

Core::Ref<GuiImage> GuiImage::CloneWithSkin(const std::string& skinPath) const {
    Core::Ref<GuiImage> image(new (CORE_HERE) GuiImage(skinPath, Math::Vector2D(width_, height_)));
    image->visible_ = visible_;
    image->opacity_ = opacity_;
    image->depth_ = depth_;
    image->color_ = color_;
    // A record the new skin lacks is ignored, leaving record 0; the position is not copied.
    image->SelectRecord(selected_);
    image->dirty_ = true;
    return image;
}

void GuiImage::BuildParts() {
    // Zeroing first makes an undrawable image have empty parts, which Draw's 1 x 1 test skips.
    for (TRectangle& part : parts_) part = TRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    leftWidth_ = rightWidth_ = topHeight_ = bottomHeight_ = 0.0f;
    if (!IsDrawable()) return;
    const SkinRecord& r = records_[static_cast<std::size_t>(selected_)];
    leftWidth_ = r.left;
    // right and top are offsets from x and y, so the right column and top row take what is left:
    // record (0, 0, 64, 32, 8, 56, 6, 26) gives left 8, right 8, top 6 and bottom 6.
    rightWidth_ = r.width - r.right;
    topHeight_ = r.height - r.top;
    bottomHeight_ = r.bottom;

    // Columns left to right and rows top to bottom, as the parts are ordered.
    const float columnWidth[3] = {Clamp(leftWidth_, width_), Clamp(width_ - leftWidth_ - rightWidth_, width_),
                                  Clamp(rightWidth_, width_)};
    const float rowHeight[3] = {Clamp(topHeight_, height_), Clamp(height_ - topHeight_ - bottomHeight_, height_),
                                Clamp(bottomHeight_, height_)};
    // On a 128-pixel-wide texture that record gives u = 0, 0.0625, 0.4375, 0.5.
    const float u[4] = {r.x / textureWidth_, (r.x + r.left) / textureWidth_, (r.x + r.right) / textureWidth_,
                        (r.x + r.width) / textureWidth_};
    // v of the row edges from the bottom up: bottom row v[0]..v[1], middle
    // v[1]..v[2], top v[2]..v[3].
    const float v[4] = {r.y / textureHeight_, (r.y + r.bottom) / textureHeight_, (r.y + r.top) / textureHeight_,
                        (r.y + r.height) / textureHeight_};
    for (int row = 0; row < 3; ++row) {
        // Row 0 is the top row and so takes the highest band, v[2]..v[3]; the corner order below
        // matches CornersOf.
        const float vLow = v[2 - row];
        const float vHigh = v[3 - row];
        for (int column = 0; column < 3; ++column) {
            TRectangle& part = parts_[row * 3 + column];
            part.width = columnWidth[column];
            part.height = rowHeight[row];
            part.texCoords[0] = {u[column], vLow};
            part.texCoords[1] = {u[column + 1], vLow};
            part.texCoords[2] = {u[column + 1], vHigh};
            part.texCoords[3] = {u[column], vHigh};
        }
    }
}

void GuiImage::PlaceParts() {
    // Uses the unclamped widths from BuildParts, so it must run after it: position (10, 20), size
    // 100 x 40 and 8/6 borders put the columns at 10, 18, 102 and the rows at 54, 26, 20.
    const float columnX[3] = {position_.x, position_.x + leftWidth_, position_.x + width_ - rightWidth_};
    const float rowY[3] = {position_.y + height_ - topHeight_, position_.y + bottomHeight_, position_.y};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            parts_[row * 3 + column].x = columnX[column];
            parts_[row * 3 + column].y = rowY[row];
        }
    }
}

void GuiImage::SetWidth(float width) {
    if (width == width_) return;
    width_ = width;
    // Size changes the clamped widths and the right and top offsets, so both passes rerun.
    BuildParts();
    PlaceParts();
    dirty_ = true;
}

void GuiImage::SetHeight(float height) {
    if (height == height_) return;
    height_ = height;
    BuildParts();
    PlaceParts();
    dirty_ = true;
}

void GuiImage::SetPosition(const Math::Vector2D& position) {
    if (position.IsEqual(position_)) return;
    position_ = position;
    // Position moves the parts but leaves their sizes and texture coordinates alone.
    PlaceParts();
    dirty_ = true;
}

void GuiImage::SetDepth(float depth) {
    if (depth == depth_) return;
    // Depth, opacity and colour are used only when the contexts are refilled, so marking dirty is
    // enough.
    depth_ = depth;
    dirty_ = true;
}

void GuiImage::SetOpacity(float opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    dirty_ = true;
}

void GuiImage::SetColor(const Renderer::Color& color) {
    if (color == color_) return;
    color_ = color;
    dirty_ = true;
}

void GuiImage::SelectRecord(int32_t index) {
    if (index < 0 || index >= GetRecordCount() || index == selected_) return;
    selected_ = index;
    BuildParts();
    PlaceParts();
    dirty_ = true;
}

void GuiImage::Refresh() {
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics) return;
    // Begin resets the shared element, so the colour has to be set after it. Each context's draw
    // flag records whether its part survives the clip. With no graphic element the image stays
    // dirty and the count does not grow.
    graphics->Begin(clip_, depth_, opacity_);
    graphics->SetColor(color_);
    for (int i = 0; i < kPartCount; ++i) graphics->DrawImageInto(*contexts_[i], parts_[i], texture_);
    dirty_ = false;
    ++refreshCount_;
}

void GuiImage::Draw(const NRectangle& clip) {
    // An invisible or undrawable image queues nothing and stays dirty until it can draw.
    if (!visible_ || !IsDrawable()) return;
    // Clipping happens only during a refresh, so a new clip forces one.
    if (NRectangle::NotEqual(clip, clip_)) {
        clip_ = clip;
        dirty_ = true;
    }
    if (dirty_) Refresh();
    GraphicElement* graphics = GetGraphicElement();
    if (!graphics) return;
    for (int i = 0; i < kPartCount; ++i) {
        // Parts under a pixel are skipped, such as the middle column when the width equals left
        // plus right.
        if (parts_[i].width >= 1.0f && parts_[i].height >= 1.0f) graphics->QueueImage(contexts_[i]);
    }
}

void GuiImage::Save(Core::File& file) {
    // Load reads these fields back in this exact order.
    Core::WriteString(file, skinPath_);
    for (const TRectangle& part : parts_) part.Write(file);
    for (float v : {leftWidth_, rightWidth_, topHeight_, bottomHeight_, textureWidth_, textureHeight_})
        file.WriteFloat(v);
    file.WriteBool(visible_);
    for (float v :
         {color_.r, color_.g, color_.b, color_.a, opacity_, width_, height_, depth_, position_.x, position_.y})
        file.WriteFloat(v);
    file.WriteInt32(selected_);
    file.WriteInt32(static_cast<int32_t>(records_.size()));
    for (const SkinRecord& record : records_) record.Write(file);
    clip_.Write(file);
}

void GuiImage::Load(Core::File& file) {
    std::string stored;
    Core::ReadString(file, stored);
    // The stored path is rebuilt under the skins folder.
    skinPath_ = RebuildStoredPath(stored, "Skins");
    for (TRectangle& part : parts_) part.Read(file);
    for (float* v : {&leftWidth_, &rightWidth_, &topHeight_, &bottomHeight_, &textureWidth_, &textureHeight_})
        *v = file.ReadFloat();
    visible_ = file.ReadBool();
    for (float* v : {&color_.r, &color_.g, &color_.b, &color_.a, &opacity_, &width_, &height_, &depth_, &position_.x,
                     &position_.y})
        *v = file.ReadFloat();
    selected_ = file.ReadInt32();
    int32_t count = 0;
    records_.clear();
    // When the count cannot be read, the records stay empty.
    if (file.ReadCount(count, SkinRecord::kBytes)) {
        records_.resize(static_cast<std::size_t>(count));
        for (SkinRecord& record : records_) record.Read(file);
    }
    clip_.Read(file);
    // Reloading replaces the texture sizes read from the stream with those of the texture actually
    // loaded.
    LoadTexture();
    // A selected record the stream does not hold leaves the image empty.
    if (file.HasFailed() || !IsDrawable()) {
        records_.clear();
        selected_ = 0;
        BuildParts();
    }
    // Fresh contexts are made, and the dirty flag has the next Draw fill them.
    MakeRenderContexts();
    dirty_ = true;
}

}  // namespace GUI
