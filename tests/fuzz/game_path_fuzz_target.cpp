// Fuzz target for the game-path checks: whatever CheckGamePath accepts must
// stay inside the mod folder when it becomes a local path: not absolute, no
// drive letter, no ".." component, no NUL, and below the folder once
// resolved for writing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/game_paths.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view path) {
    std::fprintf(stderr, "game path fuzz target: %s: ", what);
    for (char c : path) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

// A folder that does not exist, so that resolving never finds spellings on
// disk and stays a pure function of the path.
constexpr std::string_view ModFolder = "/nonexistent-quillet-mod-folder";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const kq::GamePathProblem problem = kq::CheckGamePath(path);
    if (problem != kq::GamePathProblem::None) {
        if (kq::DescribeUnsafeGamePath(path, problem).empty()) Fail("a refusal without a reason", path);
        return 0;
    }
    const std::string relative = kq::GamePathToRelative(path);
    if (relative.empty() || relative[0] == '/') Fail("an accepted path is absolute", path);
    if (relative.find('\0') != std::string::npos) Fail("an accepted path holds a NUL", path);
    if (relative.size() >= 2 && relative[1] == ':' &&
        ((relative[0] >= 'a' && relative[0] <= 'z') || (relative[0] >= 'A' && relative[0] <= 'Z')))
        Fail("an accepted path has a drive letter", path);
    for (std::size_t start = 0; start <= relative.size();) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (std::string_view(relative).substr(start, end - start) == "..") Fail("an accepted path has ..", path);
        start = end + 1;
    }
    const std::string written = kq::ResolveForWriting(std::string(ModFolder), relative);
    if (written.compare(0, ModFolder.size(), ModFolder) != 0 ||
        (written.size() > ModFolder.size() && written[ModFolder.size()] != '/'))
        Fail("a path resolved outside the mod folder", path);
    return 0;
}
