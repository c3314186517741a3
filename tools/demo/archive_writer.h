#pragma once
// Packs files into a new MPQ archive with StormLib, the way the game's
// archives are laid out: format version 1, 4096-byte sectors, an imploded
// "(listfile)", no "(attributes)" and no signature. The list names every
// packed file, sorted, CR LF lines, and may name files the archive does not
// hold, as the game's lists do.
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

    // Names a file in the list file that the archive does not hold.
    void ListOnly(std::string_view gamePath);

    // Writes the list file and closes the archive; false when anything failed
    // or a name given to ListOnly was packed after all.
    bool Finish();

    const std::vector<PackedFile>& Packed() const { return packed_; }
    const std::vector<std::string>& ListedOnly() const { return listedOnly_; }
    const std::string& Path() const { return path_; }

private:
    bool Fail(std::string_view what, std::string_view gamePath);
    bool Write(std::string_view name, std::span<const std::uint8_t> bytes, Storage storage);
    // Packs the list under standIn, a name that RenameToListFile turns into
    // "(listfile)" once the archive is closed.
    bool WriteListFile(const std::string& standIn);

    std::string path_;
    void* archive_ = nullptr;
    bool ok_ = true;
    std::uint32_t hashTableSize_ = 0;
    std::vector<PackedFile> packed_;
    std::vector<std::string> listedOnly_;
};

}  // namespace kq::demo
