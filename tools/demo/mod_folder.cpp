// Loose files of the mod folder, written at their game paths.
#include "tools/demo/mod_folder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace kq::demo {

bool WriteModFolder(const std::filesystem::path& modDir, std::span<const LooseFile> files) {
    bool ok = true;
    for (const LooseFile& file : files) {
        std::string relative = file.gamePath;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path path = modDir / relative;
        // A copy beside the file replaces it only when complete.
        std::filesystem::path part = path;
        part += ".part";
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        out.close();
        if (!error && out) std::filesystem::rename(part, path, error);
        if (error || !out) {
            std::filesystem::remove(part, error);
            std::fprintf(stderr, "make-demo-game: cannot write %s\n", path.string().c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace kq::demo
