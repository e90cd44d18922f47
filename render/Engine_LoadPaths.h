#pragma once
// Image and font names read back from saved nodes are never opened as
// written: they are rebuilt under this installation's resource folder from
// their last components ("." and ".." refused).
#include <string>

namespace Engine {

// The part after the last backslash or slash.
std::string FileNameOf(const std::string& path);

// A sprite animation's stored image name -> <exe>\Resources\Animations\<name>.
bool AnimationImagePath(const std::string& storedName, std::string& out);
// A tile bank's stored path ("TileMaps\level\map\image.png") ->
// <exe>\Resources\TileMaps\level\map\image.png.
bool TileBankImagePath(const std::string& storedPath, std::string& out);
// A font's stored name (its path without extension) -> <exe>\Resources\Fonts\...
bool FontPath(const std::string& storedName, std::string& out);

}  // namespace Engine
