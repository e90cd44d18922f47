#pragma once
// Where the generated files go: a Resources folder on the host. Files are
// named as the game names them below Resources, with backslashes
// ("Animations\\spr_yesBtn.png"); folders are made as needed.
#include <string>

namespace Resgen {

class Canvas;

class Output {
public:
    explicit Output(std::string resourcesFolder);

    void Write(const std::string& path, const std::string& bytes);
    void WritePng(const std::string& path, const Canvas& canvas);

    int FilesWritten() const { return files_; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    int files_ = 0;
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

}  // namespace Resgen
