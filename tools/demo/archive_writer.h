#pragma once
// Packs files into a new MPQ archive with StormLib, the way the game's
// archives are laid out: format version 1, 4096-byte sectors, a "(listfile)",
// no "(attributes)" and no signature.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kq::demo {

// How one file is stored. Only methods the program decodes are used:
// implode, Huffman and ADPCM (never zlib or bzip2).
enum class Storage {
    Stored,             // as is
    StoredEncrypted,    // as is, encrypted with the name key
    Imploded,           // sectors imploded, no method byte: what the game uses most
    ImplodedEncrypted,  // imploded and encrypted with the name key
    Pkware,             // sectors with method byte 0x08 (implode)
    PkwareFixKey,       // as Pkware, encrypted with the key adjusted by position and size
    WaveMono,           // first sector as Pkware, the rest ADPCM (one channel) then Huffman
    WaveStereo,         // first sector as Pkware, the rest ADPCM (two channels) then Huffman
};

std::string_view StorageName(Storage storage);

struct PackedFile {
    std::string gamePath;
    Storage storage;
    std::size_t size;
};

class ArchiveWriter {
public:
    // Creates the archive at path, replacing an existing file. maxFiles sets
    // the hash table: the next power of two above it.
    ArchiveWriter(const std::string& path, std::uint32_t maxFiles);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Adds one file. A failure is printed and remembered; later adds are
    // skipped and Finish reports it.
    void Add(std::string_view gamePath, std::span<const std::uint8_t> bytes, Storage storage);

    // Writes the list file and closes the archive; false when anything failed.
    bool Finish();

    const std::vector<PackedFile>& Packed() const { return packed_; }
    const std::string& Path() const { return path_; }

private:
    bool Fail(std::string_view what, std::string_view gamePath);

    std::string path_;
    void* archive_ = nullptr;
    bool ok_ = true;
    std::vector<PackedFile> packed_;
};

}  // namespace kq::demo
