#pragma once
// Where the generated files go: a Resources folder on the host. Files are
// named as the game names them below Resources, with backslashes
// ("Animations\\spr_yesBtn.png"); folders are made as needed. The folder
// also holds files that are not the generator's (the copied scripts), so a
// list of what the last run wrote, ".resgen-files", tells which old files
// to remove when a table no longer makes them.
//
// A run writes aside, into the folder's ".resgen-new" staging folder, and
// only a complete run (Finish) moves its files into place: a run that stops
// on a bad table leaves the previous tree whole.
#include <cstdint>
#include <set>
#include <string>

namespace Resgen {

class Image;

class Output {
public:
    // Clears a staging folder that a killed run left behind.
    explicit Output(std::string resourcesFolder);
    // Removes the staging folder unless the run finished.
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Write(const std::string& path, const std::string& bytes);
    void WritePng(const std::string& path, const Image& image);

    // Ends a complete run: moves the staged files into place, removes the
    // files the last run listed and this one did not write, then lists this
    // run's files in their place.
    void Finish();

    int FilesWritten() const { return static_cast<int>(written_.size()); }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string staging_;            // where the run writes until Finish
    std::set<std::string> written_;  // host-relative paths ("Animations/spr_yesBtn.png")
    bool finished_ = false;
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
