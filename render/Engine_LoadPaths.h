#pragma once
// Image and font names read back from saved nodes are never opened as
// written: they are rebuilt under this installation's resource folder from
// their last components ("." and ".." refused).
#include <string>

namespace Engine {

// The part after the last backslash or slash.
std::string FileNameOf(const std::string& path);

// The rendering application's base path: the folder the game framework
// sets before it loads sprites, in front of their stored image names. The
// application publishes its own string (null: none).
void SetBasePathSource(const std::string* basePath);
const std::string* GetBasePathSource();

// A sprite animation's stored image name -> <base path>\<name>, rebuilt under
// <exe>\Resources from the base path's last "Resources" component (false
// when it has none); without a base path, <exe>\Resources\Animations\<name>.
bool AnimationImagePath(const std::string& storedName, std::string& out);
// A tile bank's stored path ("TileMaps\level\map\image.png") ->
// <exe>\Resources\TileMaps\level\map\image.png.
bool TileBankImagePath(const std::string& storedPath, std::string& out);
// A font's stored name (its path without extension) -> <exe>\Resources\Fonts\...
bool FontPath(const std::string& storedName, std::string& out);

}  // namespace Engine
