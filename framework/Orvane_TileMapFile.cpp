// The tile-map rendering file reader (the layout is in the header).
#include "Orvane_TileMapFile.h"

#include <algorithm>

#include "Core_FixedText.h"

namespace Orvane {

namespace {

using Reader = Core::FixedTextReader;

// One number after a label of `label` characters, up to a character of
// `endings`; false at the end of the text or for a number too long.
bool LabelledNumber(Reader& in, std::size_t label, const char* endings, std::string& token) {
    return in.Skip(label) && in.ReadToken(endings, token) == Reader::kOk;
}

bool ReadInt(Reader& in, std::size_t label, const char* endings, int32_t& value) {
    std::string token;
    if (!LabelledNumber(in, label, endings, token)) return false;
    value = Core::ParseInt(token);
    return true;
}

// `count` numbers after a label, each up to a space or a line feed.
template <class T, class Convert>
bool ReadList(Reader& in, std::size_t label, int32_t count, std::vector<T>& out, Convert convert) {
    if (!in.Skip(label)) return false;
    std::string token;
    out.clear();
    for (int32_t i = 0; i < count; ++i) {
        if (in.ReadToken(" \n", token) != Reader::kOk) return false;
        out.push_back(convert(token));
    }
    return true;
}

bool InBank(int32_t value) { return value >= 0 && value < TileBankEntry::kBankSide; }

TileBankEntry EntryAt(int32_t column, int32_t row) {
    return TileBankEntry(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

struct Position {
    int32_t column = 0;
    int32_t row = 0;
};

// Definition k: its position joins `positions`; with two or more frames that
// all name read definitions inside the bank, its animation joins `out`.
bool ReadDefinition(Reader& in, std::vector<Position>& positions, TileMapRendering& out) {
    Position at;
    int32_t frameCount = 0;
    if (!in.SkipLine() || !ReadInt(in, 4, " ", at.column) || !ReadInt(in, 0, "\n", at.row) ||
        !ReadInt(in, 5, "\n", frameCount) || frameCount < 0 || frameCount > TileMapRendering::kMaxFrames)
        return false;
    positions.push_back(at);
    std::vector<float> delays;
    std::vector<int32_t> frames;
    std::vector<int32_t> ignored;
    if (!ReadList(in, 11, frameCount, delays, Core::ParseFloat) ||
        !ReadList(in, 13, frameCount, frames, Core::ParseInt) || !ReadList(in, 4, frameCount, ignored, Core::ParseInt))
        return false;

    if (frameCount >= 2 && InBank(at.column) && InBank(at.row)) {
        TileMapRendering::Animation animation;
        animation.tile = EntryAt(at.column, at.row);
        animation.delays = std::move(delays);
        bool sound = true;
        for (int32_t frame : frames) {
            if (frame < 0 || static_cast<std::size_t>(frame) >= positions.size()) {
                sound = false;
                break;
            }
            const Position& p = positions[static_cast<std::size_t>(frame)];
            if (!InBank(p.column) || !InBank(p.row)) {
                sound = false;
                break;
            }
            animation.frames.push_back(EntryAt(p.column, p.row));
        }
        if (sound) out.animations.push_back(std::move(animation));
    }
    return in.Skip(1);
}

// "(column,row,Column,Row)" and the character after it; false when the text
// ends or a field lacks its comma or parenthesis.
bool ReadPlacement(Reader& in, TileMapRendering& out) {
    static const char kEndings[] = ",()\n";
    static const char kExpected[4] = {',', ',', ',', ')'};
    if (!in.Skip(1)) return false;
    int32_t values[4];
    std::string token;
    for (int v = 0; v < 4; ++v) {
        char ended = 0;
        if (in.ReadToken(kEndings, token, &ended) != Reader::kOk || ended != kExpected[v]) return false;
        values[v] = Core::ParseInt(token);
    }
    if (InBank(values[2]) && InBank(values[3])) {
        out.placements.push_back({values[0], values[1], EntryAt(values[2], values[3])});
    }
    return in.Skip(1);
}

bool Parse(Reader& in, TileMapRendering& out) {
    int32_t ignored = 0;
    int32_t definitions = 0;
    if (!ReadInt(in, 3, "\n", ignored) || !ReadInt(in, 3, "\n", ignored) || !ReadInt(in, 5, "\n", ignored) ||
        !ReadInt(in, 12, "\n", definitions) || definitions < 0 || definitions > TileMapRendering::kMaxDefinitions ||
        !in.Skip(1))
        return false;
    std::vector<Position> positions;
    positions.reserve(static_cast<std::size_t>(definitions));
    for (int32_t k = 0; k < definitions; ++k) {
        if (!ReadDefinition(in, positions, out)) return false;
    }
    int32_t placements = 0;
    if (!ReadInt(in, 12, "\n", placements) || placements < 0 || placements > TileMapRendering::kMaxPlacements)
        return false;
    // Every placement takes at least 10 characters.
    out.placements.reserve(out.placements.size() +
                           std::min<std::size_t>(static_cast<std::size_t>(placements), in.Left() / 10));
    for (int32_t i = 0; i < placements; ++i) {
        if (!ReadPlacement(in, out)) return false;
    }
    return true;
}

}  // namespace

bool ParseTileMapRendering(std::string_view text, TileMapRendering& out) {
    if (text.find('\r') == std::string_view::npos) {
        Reader in(text);
        return Parse(in, out);
    }
    const std::string clean = Core::DropCarriageReturnsBeforeLineFeeds(text);
    Reader in(clean);
    return Parse(in, out);
}

bool ReadTileMapRenderingFile(const std::string& path, TileMapRendering& out) {
    std::string text;
    if (!Core::ReadTextFile(path, text)) return false;
    return ParseTileMapRendering(text, out);
}

}  // namespace Orvane
