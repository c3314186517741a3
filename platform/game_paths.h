#pragma once
// Game paths ("data\global\excel\lvlprest.txt") keep their backslashes
// everywhere; only this layer turns them into local paths below a folder.
#include <optional>
#include <string>
#include <string_view>

namespace kq {

// Why a game path may not be used to name a file below the local folder.
enum class GamePathProblem { None, Empty, Absolute, DriveLetter, ParentComponent, EmbeddedNul };

// A path that would leave the folder: empty, absolute ("\x" or "/x"), with a
// drive letter ("c:"), with a ".." component (either separator), or holding a
// NUL (the system would cut the name there, past every other check). A "."
// component stays inside the folder and is accepted.
GamePathProblem CheckGamePath(std::string_view gamePath);
// The user-facing text for a refused path, naming it.
std::string DescribeUnsafeGamePath(std::string_view gamePath, GamePathProblem problem);

// "a\b\c" -> "a/b/c".
std::string GamePathToRelative(std::string_view gamePath);

// Finds an existing file or directory for `relative` (slash-separated) below
// `base` ("" = working directory): each component is taken as spelled when it
// exists, otherwise the first directory entry that matches it without regard
// to ASCII case. Returns the path as found on disk, or nullopt.
std::optional<std::string> ResolveExisting(const std::string& base, std::string_view relative);

// The path to write `relative` at below `base`: leading components that exist
// in some spelling keep the spelling found on disk, the rest as given.
std::string ResolveForWriting(const std::string& base, std::string_view relative);

}  // namespace kq
