#pragma once
// Gives a packed file the name "(listfile)" after StormLib has closed the
// archive. StormLib keeps that name for itself and writes only the names of
// files the archive holds; a game archive's list may name files it does not
// hold, so the list is packed under a stand-in name and renamed here.
//
// The rename rewrites only the two check values of the stand-in's hash
// entry. That is enough because the stand-in is chosen so that its hash
// table walk starts where the walk for "(listfile)" starts: the entry
// StormLib placed for it lies on the walk for "(listfile)".
#include <cstdint>
#include <string>
#include <string_view>

namespace kq::demo {

inline constexpr std::string_view ListFileName = "(listfile)";

// A name of no game file whose walk, in a hash table of hashTableSize
// entries (a power of two), starts at the slot of "(listfile)".
std::string ListFileStandIn(std::uint32_t hashTableSize);

// In the closed archive at archivePath, renames the file standIn to
// "(listfile)". False (with a message on stderr) when the archive cannot be
// read or written or holds no such file.
bool RenameToListFile(const std::string& archivePath, std::string_view standIn);

}  // namespace kq::demo
