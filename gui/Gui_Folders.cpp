/*
 * Builds the GUI's resource paths by joining the executable's directory, the resources folder name
 * and fixed subfolder names with backslashes. It also names the default skins, font and images
 * that the controls fall back on. Stored paths are rebuilt through the renderer's resource-path
 * helper.
 */
#include "Gui_Folders.h"

#include "PAL_System.h"
#include "Renderer_ResourcePath.h"

namespace GUI {

const char* const kDefaultFormSkin = "DefaultFormSkin";
const char* const kDefaultButtonSkin = "DefaultButtonSkin";
const char* const kDefaultRadioButtonSkin = "DefaultRadioButtonSkin";
const char* const kDefaultTextEditSkin = "DefaultTextEditSkin";
// The spelling of the two scroll-bar skins is part of the asset names.
const char* const kDefaultHorizontalScrollBarSkin = "DefaultHorizontalScroolbarSkin";
const char* const kDefaultVerticalScrollBarSkin = "DefaultVerticalScroolbarSkin";
const char* const kDefaultFont = "DefaultFont";
const char* const kWhiteImage = "White.png";
const char* const kGrayImage = "Gray.png";
const char* const kArrowCursor = "Arrow.png";
const char* const kEditCursor = "EditCursor.png";
const char* const kCaretImage = "Caret.png";

namespace {

// For an executable in <exe>, this yields <exe>\Resources, and every folder getter below starts
// from it.
std::string ResourcesFolder() { return std::string(PAL::GetExecutableDirectory()) + "\\" + GetResourcesFolderName(); }

}  // namespace

std::string GetResourcesFolderName() { return "Resources"; }
std::string GetSkinsFolder() { return ResourcesFolder() + "\\Skins"; }
std::string GetOverlaysFolder() { return GetSkinsFolder() + "\\Overlays"; }
std::string GetFontsFolder() { return ResourcesFolder() + "\\Fonts"; }
std::string GetFormsFolder() { return ResourcesFolder() + "\\Forms"; }
std::string GetCursorsFolder() { return ResourcesFolder() + "\\Cursors"; }

std::string GetSkinPath(const std::string& name) { return GetSkinsFolder() + "\\" + name + "\\" + name; }
std::string GetSkinFilePath(const std::string& file) { return GetSkinsFolder() + "\\" + file; }
std::string GetOverlayPath(const std::string& file) { return GetOverlaysFolder() + "\\" + file; }
// Skins and fonts live in a folder of their own name, so "DefaultFont" becomes
// ...\Fonts\DefaultFont\DefaultFont, a base name the caller extends.
std::string GetFontPath(const std::string& name) { return GetFontsFolder() + "\\" + name + "\\" + name; }
std::string GetCursorPath(const std::string& file) { return GetCursorsFolder() + "\\" + file; }

std::string RebuildStoredPath(const std::string& stored, const std::string& anchor) {
    std::string out;
    // The result is whatever the renderer writes into out, which starts empty.
    Renderer::RebuildResourcePath(stored, anchor, out);
    return out;
}

}  // namespace GUI
