/*
 * Every write lands first in the ".resgen-new" staging folder under the resources folder, and its
 * forward-slash relative path goes into a sorted set. Finish moves each staged file into the real
 * tree, deletes the files named in the previous run's ".resgen-files" that this run did not write,
 * replaces that list, and clears the staging folder. The destructor clears the staging folder if
 * Finish never completed. TextFile builds checked text one line at a time, and the Put helpers
 * append little-endian fields to a byte string.
 */
#include "Resgen_Output.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Resgen_Canvas.h"

namespace Resgen {

namespace {

const char kListName[] = ".resgen-files";
const char kStagingName[] = ".resgen-new";

// A path below the folder, with forward slashes and no empty, "." or ".."
// component; empty when the path is not one.
std::string RelativePath(const std::string& path) {
    // Example: "Animations\\spr.png" becomes "Animations/spr.png". "a//b", "./x" and "../x" all
    // give an empty string. A leading "/" makes an empty first part, so absolute paths are refused
    // too.
    std::string relative = path;
    for (char& c : relative)
        if (c == '\\') c = '/';
    for (std::string_view part : gen::Split(relative, "/"))
        if (part.empty() || part == "." || part == "..") return std::string();
    return relative;
}

}  // namespace

Output::Output(std::string resourcesFolder)
    : folder_(std::move(resourcesFolder)), staging_(folder_ + "/" + kStagingName) {
    std::error_code error;
    // remove_all on a folder that does not exist is not an error, so a first run passes.
    std::filesystem::remove_all(staging_, error);
    if (error) throw Error("cannot clear " + staging_ + ": " + error.message());
}

Output::~Output() {
    if (finished_) return;
    std::error_code error;
    std::filesystem::remove_all(staging_, error);
}

void Output::Write(const std::string& path, const std::string& bytes) {
    const std::string relative = RelativePath(path);
    if (relative.empty()) throw Error("bad resource path: " + path);
    const std::filesystem::path host = std::filesystem::path(staging_) / relative;
    std::error_code error;
    // An error here is not checked; a folder that could not be made makes the ofstream below fail,
    // and that throws.
    std::filesystem::create_directories(host.parent_path(), error);
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw Error("cannot write " + host.string());
    // This is a set, so writing the same path twice replaces the staged file and still counts as
    // one file.
    written_.insert(relative);
}

void Output::Finish() {
    const std::filesystem::path folder(folder_);
    std::error_code error;
    for (const std::string& relative : written_) {
        const std::filesystem::path target = folder / relative;
        std::filesystem::create_directories(target.parent_path(), error);
        // The staged file is renamed rather than copied; the staging folder sits inside the
        // resources folder.
        std::filesystem::rename(std::filesystem::path(staging_) / relative, target, error);
        if (error) throw Error("cannot write " + target.string() + ": " + error.message());
    }
    // On a first run there is no list, the stream fails, and the loop removes nothing.
    std::ifstream last(folder / kListName);
    for (std::string line; std::getline(last, line);) {
        // The list is the generator's own, but a line that is not a plain
        // path below the folder is never followed.
        const std::string relative = RelativePath(line);
        if (relative.empty() || written_.count(relative)) continue;
        // The error code is overwritten, so a file that cannot be removed does not stop the run.
        std::filesystem::remove(folder / relative, error);
    }
    std::string list;
    for (const std::string& relative : written_) list += relative + "\n";
    // The list is written under a temporary name and renamed over the old one, so a failed write
    // leaves the previous list in place.
    const std::filesystem::path temporary = folder / (std::string(kListName) + ".new");
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << list;
    out.close();
    if (!out) throw Error("cannot write " + temporary.string());
    std::filesystem::rename(temporary, folder / kListName, error);
    if (error) throw Error("cannot write " + (folder / kListName).string() + ": " + error.message());
    std::filesystem::remove_all(staging_, error);
    // This is set only after every step succeeds; if any step throws, the destructor still clears
    // the staging folder.
    finished_ = true;
}

void Output::WritePng(const std::string& path, const Image& image) { Write(path, EncodePng(image)); }

void TextFile::Line(const std::string& line) {
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) throw Error("trailing blank in \"" + line + "\"");
    // Numbers are runs of digits, signs and points; the readers take at most
    // 11 such characters before the one that ends a number.
    std::size_t run = 0;
    // run counts the consecutive digits, signs and points. "x=-12.5" reaches 5, while twelve
    // digits in a row reach 12 and throw.
    for (char c : line) {
        const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
        run = numeric ? run + 1 : 0;
        if (run > 11) throw Error("number longer than 11 characters in \"" + line + "\"");
    }
    text_ += line;
    text_ += '\n';
}

void PutU16(std::string& bytes, uint16_t value) {
    // Low byte first: 0x1234 becomes 0x34, 0x12.
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutF32(std::string& bytes, float value) {
    static_assert(sizeof(float) == 4, "float32");
    uint32_t bits;
    // memcpy copies the float's bit pattern into an integer, which is then written low byte first
    // like any 32-bit field.
    std::memcpy(&bits, &value, 4);
    PutU32(bytes, bits);
}

}  // namespace Resgen
