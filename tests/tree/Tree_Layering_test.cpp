// The source tree's layering, read from the sources: an include points only
// to a folder listed before the includer's in AMBLE_SUBSYSTEMS (the top
// CMakeLists.txt), and only the platform layer (core/PAL_*) calls SDL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so line endings are kept as they are; a file that cannot be
// opened yields an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folders of `set(AMBLE_SUBSYSTEMS ...)`, in their order.
std::vector<std::string> SubsystemOrder(const fs::path& root) {
    const std::string text = ReadText(root / "CMakeLists.txt");
    std::vector<std::string> folders;
    const std::string opening = "set(AMBLE_SUBSYSTEMS";
    const std::size_t start = text.find(opening);
    if (start == std::string::npos) return folders;
    // With no ')' after the opening, end is npos and substr clamps, so the list runs to the end of
    // the file.
    const std::size_t end = text.find(')', start);
    std::istringstream words(text.substr(start + opening.size(), end - start - opening.size()));
    // Splits on any whitespace, so "set(AMBLE_SUBSYSTEMS\n  core\n  script\n)" gives {"core",
    // "script"}.
    for (std::string word; words >> word;) folders.push_back(word);
    return folders;
}

// The cast to unsigned char keeps std::isalnum defined for bytes above 127.
bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The name of an include directive with that opening delimiter ('"' or
// '<'), or "" when the line is no such directive.
std::string IncludedName(const std::string& line, char opening) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    // Blanks are skipped on both sides of '#', so "# include <SDL_syswm.h>" matches as well as
    // "#include".
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != opening) return "";
    // The closing delimiter is '>' for '<' and '"' for '"'. For example, `#include "Core_A.h"`
    // read with '"' gives Core_A.h, and read with '<' gives "".
    const std::size_t close = line.find(opening == '"' ? '"' : '>', i + 1);
    return close == std::string::npos ? "" : line.substr(i + 1, close - i - 1);
}

// SDL in code: calls of SDL_ names (functions and macros) and includes of
// SDL headers.
std::vector<std::string> SdlUses(const std::string& code) {
    std::vector<std::string> uses;
    // Each occurrence is tried from the next byte on, so a name holding SDL_ twice is tested at
    // both places.
    for (std::size_t at = code.find("SDL_"); at != std::string::npos; at = code.find("SDL_", at + 1)) {
        // A name character before the match means SDL_ sits inside a longer name such as MY_SDL_X,
        // which is not counted.
        if (at > 0 && IsNameCharacter(code[at - 1])) continue;
        std::size_t end = at;
        while (end < code.size() && IsNameCharacter(code[end])) ++end;
        // Whitespace between the name and '(' is skipped, so `SDL_GL_SwapWindow (0)` counts as a
        // call, while `struct SDL_Window;` does not.
        std::size_t next = end;
        while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next]))) ++next;
        if (next < code.size() && code[next] == '(') uses.push_back(code.substr(at, end - at) + "(");
    }
    // Its input has already passed through CodeOnly, which blanks quoted text, so only
    // angle-bracket includes can still match here. They are appended after all calls, which fixes
    // the order of the results.
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);)
        if (IncludedName(line, '<').rfind("SDL", 0) == 0) uses.push_back("#include <" + IncludedName(line, '<') + ">");
    return uses;
}

// The text with comments and the contents of string and character literals
// blanked, so that only code is matched.
std::string CodeOnly(const std::string& text) {
    // The copy keeps the text's length and every newline, so its lines line up with the source's
    // lines.
    std::string out = text;
    enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
            // An opening delimiter is left in place, and blanking starts with the character after
            // it.
            case kCode:
                if (c == '/' && next == '/')
                    state = kLine;
                else if (c == '/' && next == '*')
                    state = kBlock;
                else if (c == '"')
                    state = kString;
                else if (c == '\'')
                    state = kChar;
                continue;
            case kLine:
                if (c == '\n')
                    state = kCode;
                else
                    out[i] = ' ';
                continue;
            case kBlock:
                if (c == '*' && next == '/') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                    state = kCode;
                } else if (c != '\n') {
                    // Newlines inside block comments are kept so that later lines stay on their
                    // own lines.
                    out[i] = ' ';
                }
                continue;
            case kString:
            case kChar:
                // A backslash and the character after it are both blanked, so an escaped quote
                // such as \" does not end the literal.
                if (c == '\\') {
                    out[i] = ' ';
                    if (i + 1 < out.size()) out[++i] = ' ';
                } else if (c == (state == kString ? '"' : '\'')) {
                    state = kCode;
                } else {
                    out[i] = ' ';
                }
                continue;
        }
    }
    return out;
}

struct SourceFile {
    fs::path path;     // relative to the root
    // This is the index in the AMBLE_SUBSYSTEMS order; a higher rank is a later, higher layer.
    std::size_t rank;  // its folder's place in the order
    std::string folder;
};

struct Findings {
    std::vector<std::string> upwardIncludes;  // "includer -> header (folder)"
    std::vector<std::string> sdlCalls;        // "file: call"
};

// Checks every source of the subsystem folders under `root`. A file belongs
// to the longest listed folder that holds it (script/core, not script).
Findings CheckTree(const fs::path& root) {
    const std::vector<std::string> order = SubsystemOrder(root);
    std::vector<SourceFile> files;
    // Keyed by bare file name because includes are matched by name alone. A header name found in
    // several folders records each of their ranks.
    std::map<std::string, std::vector<std::size_t>> headerRanks;  // file name -> ranks of its folders
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const fs::path folder = root / order[rank];
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp" && extension != ".cc") continue;
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            // A file under script/core is reached while walking both script and script/core. The
            // longest matching prefix decides its owner, so it is recorded once, under
            // script/core. The trailing "/" keeps "scripting" from matching "script".
            std::size_t owner = rank;
            for (std::size_t other = 0; other < order.size(); ++other)
                if (order[other].size() > order[owner].size() && relative.rfind(order[other] + "/", 0) == 0)
                    owner = other;
            if (owner != rank) continue;
            files.push_back({relative, rank, order[rank]});
            if (extension == ".h") headerRanks[entry.path().filename().string()].push_back(rank);
        }
    }

    Findings findings;
    for (const SourceFile& file : files) {
        const std::string text = ReadText(root / file.path);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::string included = IncludedName(line, '"');
            if (included.empty()) continue;
            // A path like "render/Render_R.h" is reduced to Render_R.h, so the include is matched
            // by file name.
            auto owners = headerRanks.find(fs::path(included).filename().string());
            if (owners == headerRanks.end()) continue;  // generated or outside the subsystems
            // An include is reported for each owning folder ranked above the includer's;
            // same-folder and lower ranks pass.
            for (std::size_t rank : owners->second)
                if (rank > file.rank)
                    findings.upwardIncludes.push_back(file.path.generic_string() + " -> " + included + " (" +
                                                      order[rank] + ")");
        }
        // Only files whose owner is core and whose names start with PAL_ are exempt, and only from
        // the SDL check; their includes are still checked.
        const bool platformLayer = file.folder == "core" && file.path.filename().string().rfind("PAL_", 0) == 0;
        if (platformLayer) continue;
        for (const std::string& use : SdlUses(CodeOnly(text)))
            findings.sdlCalls.push_back(file.path.generic_string() + ": " + use);
    }
    return findings;
}

std::string Lines(const std::vector<std::string>& items) {
    std::string out;
    // Each item is indented on its own line for the failure message.
    for (const std::string& item : items) out += "  " + item + "\n";
    return out;
}

void Write(const fs::path& path, const std::string& text) {
    // Parent folders are created first because the writes target nested paths in a fresh folder.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(TreeLayering, TheCheckFindsUpwardIncludesAndSdlCallsOutsideThePlatformLayer) {
    // The process id keeps concurrent runs from sharing a folder, and the first remove_all clears
    // anything left by an earlier run with the same id.
    const fs::path root = fs::temp_directory_path() / ("amble_tree_" + std::to_string(getpid()));
    fs::remove_all(root);
    // script/core is listed after script, so it gets rank 2 against script's 1 and counts as the
    // higher layer of the two.
    Write(root / "CMakeLists.txt", "set(AMBLE_SUBSYSTEMS\n  core\n  script\n  script/core\n  render\n)\n");
    Write(root / "core/Core_A.h", "#pragma once\n");
    Write(root / "core/PAL_Window.cpp", "#include <SDL.h>\nvoid F() { SDL_Quit(); }\n");
    // Render_R.h is owned only by render (rank 3), above core (rank 0), so this include is
    // reported; Core_A.h is in the includer's own folder and passes.
    Write(root / "core/Core_A.cpp", "#include \"Core_A.h\"\n#include \"Render_R.h\"\n");  // up
    Write(root / "script/Lua_S.h", "#pragma once\n#include \"Core_A.h\"\n");
    // Lua_S.h (rank 1) is below script/core (rank 2), but Render_R.h (rank 3) is not. The
    // commented call and the string literal are blanked by CodeOnly, so they must not be reported.
    Write(root / "script/core/Core_Script.cpp",
          "#include \"Lua_S.h\"\n#include \"Render_R.h\"\n"  // the second points up
          "// SDL_GetError() in a comment\nconst char* k = \"SDL_GL_MakeCurrent(\";\n");
    // Lua_S.cpp has rank 1, and the header's only rank is 2, so this include is reported.
    Write(root / "script/Lua_S.cpp", "#include \"Core_Script.h\"\n");  // script/core is above script
    Write(root / "script/core/Core_Script.h", "#pragma once\n");
    // SDL_Window is not followed by '(', so a declaration like this is not a use.
    Write(root / "render/Render_R.h", "#pragma once\nstruct SDL_Window;\n");
    // The space before '(' and the space after '#' check that both forms are still caught.
    Write(root / "render/Render_R.cpp",
          "#include \"Render_R.h\"\n#include \"Core_A.h\"\n# include <SDL_syswm.h>\n"
          "void G() { SDL_GL_SwapWindow (0); }\n");

    const Findings findings = CheckTree(root);
    const std::vector<std::string> up = {
        "core/Core_A.cpp -> Render_R.h (render)",
        "script/Lua_S.cpp -> Core_Script.h (script/core)",
        "script/core/Core_Script.cpp -> Render_R.h (render)",
    };
    std::vector<std::string> found = findings.upwardIncludes;
    // Directory iteration order is unspecified, so the upward includes are sorted before
    // comparing. The SDL list needs no sort because it comes from one file, with calls before
    // includes.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, up);
    const std::vector<std::string> sdl = {"render/Render_R.cpp: SDL_GL_SwapWindow(",
                                          "render/Render_R.cpp: #include <SDL_syswm.h>"};
    EXPECT_EQ(findings.sdlCalls, sdl);
    fs::remove_all(root);
}

TEST(TreeLayering, IncludesPointDownAndOnlyThePlatformLayerCallsSdl) {
    const fs::path root = AMBLE_SOURCE_DIR;
    // A missing or unparsed list would yield no files and so no findings; requiring at least ten
    // folders keeps the test from passing with nothing checked.
    ASSERT_GE(SubsystemOrder(root).size(), 10u) << "AMBLE_SUBSYSTEMS not found in " << root / "CMakeLists.txt";
    const Findings findings = CheckTree(root);
    EXPECT_TRUE(findings.upwardIncludes.empty()) << "includes pointing to a later folder:\n"
                                                 << Lines(findings.upwardIncludes);
    EXPECT_TRUE(findings.sdlCalls.empty()) << "SDL outside core/PAL_*:\n" << Lines(findings.sdlCalls);
}

}  // namespace
