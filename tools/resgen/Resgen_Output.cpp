#include "Resgen_Output.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Resgen_Canvas.h"

namespace Resgen {

Output::Output(std::string resourcesFolder) : folder_(std::move(resourcesFolder)) {}

void Output::Write(const std::string& path, const std::string& bytes) {
    std::string relative = path;
    for (char& c : relative)
        if (c == '\\') c = '/';
    for (const std::string& part : Split(relative, '/'))
        if (part.empty() || part == "." || part == "..") throw Error("bad resource path: " + path);
    const std::filesystem::path host = std::filesystem::path(folder_) / relative;
    std::error_code error;
    std::filesystem::create_directories(host.parent_path(), error);
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw Error("cannot write " + host.string());
    ++files_;
}

void Output::WritePng(const std::string& path, const Canvas& canvas) { Write(path, EncodePng(canvas)); }

void TextFile::Line(const std::string& line) {
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) throw Error("trailing blank in \"" + line + "\"");
    // Numbers are runs of digits, signs and points; the readers take at most
    // 11 such characters before the one that ends a number.
    std::size_t run = 0;
    for (char c : line) {
        const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
        run = numeric ? run + 1 : 0;
        if (run > 11) throw Error("number longer than 11 characters in \"" + line + "\"");
    }
    text_ += line;
    text_ += '\n';
}

void PutU16(std::string& bytes, uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutF32(std::string& bytes, float value) {
    static_assert(sizeof(float) == 4, "float32");
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(bytes, bits);
}

}  // namespace Resgen
