#pragma once
// File names read back from saved data (fonts, textures, tile banks, sprite
// images) are never opened as written: they are rebuilt under the resource
// folder of this installation from their last components.
#include <string>

namespace Renderer {

// The components of `stored` (backslashes or slashes) that follow its last
// component named `anchor` (compared ignoring case), put under
// <executable folder>\Resources\<anchor>, e.g. with the anchor "Fonts":
//   "C:\Game\Resources\Fonts\Arial\Arial" -> "<exe>\Resources\Fonts\Arial\Arial".
// With the anchor "Resources" the result is <exe>\Resources\<rest>.
// False (and `out` empty) when no component is the anchor, nothing follows it,
// or a following component is "." or "..".
bool RebuildResourcePath(const std::string& stored, const std::string& anchor, std::string& out);

}  // namespace Renderer
