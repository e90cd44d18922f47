#pragma once
// Where the GUI finds its files: every path is built from the executable's
// folder and "Resources" with backslashes (engine paths), and no path is
// checked for existence.
//
//   <exe>\Resources\Skins\<skin>\<skin>(.gui|.png)   skins
//   <exe>\Resources\Skins\White.png, Gray.png         plain images
//   <exe>\Resources\Skins\Overlays\<file>             arrow and combo symbols
//   <exe>\Resources\Fonts\<font>\<font>(.fbf|.png)    bitmap fonts
//   <exe>\Resources\Forms                             the game's forms
//   <exe>\Resources\Cursors\<file>                    cursors and the caret
#include <string>

namespace GUI {

// The default assets the controls use when nothing else is given.
extern const char* const kDefaultFormSkin;
extern const char* const kDefaultButtonSkin;
extern const char* const kDefaultRadioButtonSkin;
extern const char* const kDefaultTextEditSkin;
extern const char* const kDefaultHorizontalScrollBarSkin;
extern const char* const kDefaultVerticalScrollBarSkin;
extern const char* const kDefaultFont;
extern const char* const kWhiteImage;
extern const char* const kGrayImage;
extern const char* const kArrowCursor;
extern const char* const kEditCursor;
extern const char* const kCaretImage;

std::string GetResourcesFolderName();
std::string GetSkinsFolder();
std::string GetOverlaysFolder();
std::string GetFontsFolder();
std::string GetFormsFolder();
std::string GetCursorsFolder();

// The skin's own folder and base name (the caller appends ".gui" or ".png").
std::string GetSkinPath(const std::string& name);
std::string GetSkinFilePath(const std::string& file);
std::string GetOverlayPath(const std::string& file);
// The font's folder and base name (the font appends its extensions).
std::string GetFontPath(const std::string& name);
std::string GetCursorPath(const std::string& file);

// A path read back from saved data, rebuilt under this installation's
// resource folder after its last component named `anchor` ("Skins",
// "Cursors", "Fonts" or "Resources"); empty when it cannot be (no such
// component, or "." or ".." after it).
std::string RebuildStoredPath(const std::string& stored, const std::string& anchor);

}  // namespace GUI
