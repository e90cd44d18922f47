#pragma once
// Where the generated files go: a Resources folder on the host. Files are
// named as the game names them below Resources, with backslashes
// ("Animations\\spr_yesBtn.png"); folders are made as needed. The folder
// also holds files that are not the generator's (the copied scripts), so a
// list of what the last run wrote, ".resgen-files", tells which old files
// to remove when a table no longer makes them.
#include <cstdint>
#include <set>
#include <string>

namespace Resgen {

class Image;

class Output {
public:
    explicit Output(std::string resourcesFolder);

    void Write(const std::string& path, const std::string& bytes);
    void WritePng(const std::string& path, const Image& image);

    // Ends a complete run: removes the files the last run listed and this
    // one did not write, then lists this run's files in their place.
    void Finish();

    int FilesWritten() const { return static_cast<int>(written_.size()); }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::set<std::string> written_;  // host-relative paths ("Animations/spr_yesBtn.png")
};

// Text files the game reads with fixed-width readers: one line, checked to
// end without blanks and to hold no number longer than 11 characters, then
// ended with a line feed.
class TextFile {
public:
    void Line(const std::string& line);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Little-endian fields of the binary files (32-bit fields also on 64-bit).
void PutU16(std::string& bytes, uint16_t value);
void PutU32(std::string& bytes, uint32_t value);
inline void PutI32(std::string& bytes, int32_t value) { PutU32(bytes, static_cast<uint32_t>(value)); }
void PutF32(std::string& bytes, float value);

}  // namespace Resgen
