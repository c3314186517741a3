// Fuzz target for the Wine registry reader: the bytes are a user.reg, from
// which the game's install path and a few other values are asked. A value
// found must be shorter than the text it came from would allow (escapes
// never expand one byte into more than four of UTF-8).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/wine_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::pair<std::string_view, std::string_view> asked[] = {
        {"Software\\Blizzard Entertainment\\Diablo II", "InstallPath"},
        {"Software\\Blizzard Entertainment\\Diablo II\\", "installpath"},
        {"Software\\Wine", "Version"},
        {"", ""},
    };
    for (const auto& [key, value] : asked) {
        const std::optional<std::string> found = kq::ReadWineRegistryString(text, key, value);
        if (found && found->size() > 4 * size) {
            std::fprintf(stderr, "wine registry fuzz target: a value of %zu bytes from %zu\n", found->size(), size);
            std::abort();
        }
    }
    return 0;
}
