// Loose files of the mod folder, written at their game paths, keeping the
// user's edits.
#include "tools/demo/mod_folder.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

namespace kq::demo {

namespace {

// FNV-1a: enough to tell the builder's bytes from an edited file's.
std::uint64_t Fingerprint(const Bytes& bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
    return hash;
}

std::optional<Bytes> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Manifest lines: the fingerprint in hex, a space, the game path.
std::map<std::string, std::uint64_t> ReadManifest(const std::filesystem::path& manifest) {
    std::map<std::string, std::uint64_t> written;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        written[line.substr(space + 1)] = std::strtoull(line.substr(0, space).c_str(), nullptr, 16);
    }
    return written;
}

bool WriteWhole(const std::filesystem::path& path, const Bytes& bytes) {
    // A copy beside the file replaces it only when complete.
    std::filesystem::path part = path;
    part += ".part";
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!error && out) std::filesystem::rename(part, path, error);
    if (error || !out) {
        std::filesystem::remove(part, error);
        return false;
    }
    return true;
}

}  // namespace

bool WriteModFolder(const std::filesystem::path& modDir, std::span<const LooseFile> files,
                    const std::filesystem::path& manifest) {
    const std::map<std::string, std::uint64_t> written = ReadManifest(manifest);
    std::ostringstream record;
    bool ok = true;
    for (const LooseFile& file : files) {
        std::string relative = file.gamePath;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path path = modDir / relative;
        std::uint64_t kept = Fingerprint(file.bytes);
        if (const std::optional<Bytes> present = ReadFile(path); present && *present != file.bytes) {
            // Ours when it still holds what we wrote last; anything else is
            // the user's (an edit, or a file that was there before us).
            const auto last = written.find(file.gamePath);
            const std::uint64_t now = Fingerprint(*present);
            if (last == written.end() || last->second != now) {
                std::printf("  kept as you changed it: %s\n", path.string().c_str());
                if (last != written.end()) record << std::hex << last->second << ' ' << file.gamePath << '\n';
                continue;
            }
        }
        if (!WriteWhole(path, file.bytes)) {
            std::fprintf(stderr, "make-demo-game: cannot write %s\n", path.string().c_str());
            ok = false;
            continue;
        }
        record << std::hex << kept << ' ' << file.gamePath << '\n';
    }
    const std::string text = record.str();
    if (!WriteWhole(manifest, Bytes(text.begin(), text.end()))) {
        std::fprintf(stderr, "make-demo-game: cannot write %s\n", manifest.string().c_str());
        ok = false;
    }
    return ok;
}

}  // namespace kq::demo
