#pragma once
// Reading one string value out of the text of a Wine registry file
// (user.reg: "WINE REGISTRY Version 2", then [key] sections of "name"=value
// lines).
#include <optional>
#include <string>
#include <string_view>

namespace kq {

// The value `valueName` of key `keyPath` (single backslashes, relative to the
// file's hive, e.g. "Software\Blizzard Entertainment\Diablo II"; a trailing
// backslash is ignored). Key and value names compare without regard to ASCII
// case. Only string values count ("..." and str(2):"..."); escapes are undone
// (\\, \", \xHHHH as UTF-8, octal and C escapes) and the text ends at an
// escaped NUL. The first matching string value wins; nullopt when there is
// none or the text is no Wine registry file.
std::optional<std::string> ReadWineRegistryString(std::string_view regText, std::string_view keyPath,
                                                  std::string_view valueName);

}  // namespace kq
