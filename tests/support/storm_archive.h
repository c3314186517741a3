#pragma once
// StormLib as the second MPQ implementation of the tests: it builds the
// archives a test needs and reads files back, independently of our reader.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kq::test {

// One file to pack. flags are StormLib's MPQ_FILE_* bits (MPQ_FILE_IMPLODE,
// MPQ_FILE_COMPRESS, MPQ_FILE_ENCRYPTED, MPQ_FILE_FIX_KEY; 0 = stored as
// is). compression is the MPQ_COMPRESSION_* mask of every sector of a
// MPQ_FILE_COMPRESS file; firstSectorCompression, when set, replaces it for
// sector 0 (wave files keep their header out of the lossy ADPCM that way).
//
// StormLib keys a MPQ_FILE_FIX_KEY file by position and size whatever its
// compression; our reader does so only together with MPQ_FILE_COMPRESS, so
// FIX_KEY fixtures for it pair the two.
struct StormEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t flags = 0;
    std::uint32_t compression = 0;
    std::optional<std::uint32_t> firstSectorCompression = std::nullopt;
};

// The list file's block flags: the imploded one of the game's archives, or
// StormLib's own default for archives it makes (zlib sectors).
inline constexpr std::uint32_t ImplodedListfile = 0x80000100;
inline constexpr std::uint32_t StormDefaultListfile = 0xFFFFFFFF;

// Writes a new version-1 archive with 4096-byte sectors at path (an existing
// file is replaced): the entries in order, then, with withListfile, an
// "(listfile)" naming them (CR LF lines, sorted by StormLib; imploded unless
// listfileFlags say otherwise). No
// "(attributes)", no signature. hashTableSize, a power of two, fixes the
// number of hash table entries (the entries may fill it completely); 0
// gives at least 16 entries with room for every file and the list file.
// False when StormLib refuses any step.
bool MakeStormArchive(const std::string& path, const std::vector<StormEntry>& entries, bool withListfile = true,
                      std::uint32_t hashTableSize = 0, std::uint32_t listfileFlags = ImplodedListfile);

// Edits an archive in place as modding tools do: removes the named files
// (StormLib marks their hash entries deleted), then adds the entries,
// replacing files of the same name. False when StormLib refuses any step.
bool StormEditArchive(const std::string& path, const std::vector<std::string>& removed,
                      const std::vector<StormEntry>& added);

// The file's bytes as StormLib decodes them, or nothing when it cannot open
// the archive or the file.
std::optional<std::vector<std::uint8_t>> StormReadFile(const std::string& archivePath, const std::string& name);

// Every name StormLib's search ("*") reports, in its order, nothing left out:
// the files its list file names, "(listfile)" itself when present, and for
// a file no list file names StormLib's stand-in "File%08u.xxx" (the block
// index). Empty when the archive cannot be opened.
std::vector<std::string> StormListFiles(const std::string& archivePath);

// Writes the file to outPath with SFileExtractFile.
bool StormExtractFile(const std::string& archivePath, const std::string& name, const std::string& outPath);

}  // namespace kq::test
