#pragma once
// Writing a version-1 archive (the form the game reads): files in 4096-byte
// sectors, a hash table with room to grow, the hash and block tables
// encrypted, a "(listfile)" naming every file and "(attributes)" with each
// file's CRC32 and time. The same builder edits an archive: it starts from
// an archive's tables, keeps the bytes of the files it leaves alone where
// they are, appends what is added and writes new tables after them.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/mpq_layout.h"
#include "archive/sector_encode.h"
#include "platform/fault.h"

namespace kq {

// Where the archive's bytes go: appended in order, and the header written
// over its place at the end.
class ArchiveSink {
public:
    virtual ~ArchiveSink() = default;
    virtual bool Append(std::span<const std::uint8_t> bytes) = 0;
    virtual bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
};

// Positioned reads of an existing archive (the caller opens it), and its
// files decoded by name (nothing when it has no such file or it is damaged).
using ArchiveReadAt = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> buffer)>;
using ArchiveFetch = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view name)>;

inline constexpr std::uint32_t MinHashTableEntries = 16;
// The largest hash table the archive tools of the game's time accept.
inline constexpr std::uint32_t MaxHashTableEntries = 1u << 19;
inline constexpr std::uint32_t MaxGamePathLength = 259;

// The hash table size for `files` entries: a power of two with a third
// again as many free.
std::uint32_t HashTableSizeFor(std::size_t files);

// Why a game path may not name a file in an archive, or nothing: empty,
// absolute, a drive letter, a ".." component, longer than 259 characters,
// or a character Windows file names cannot hold (control characters and
// < > : " | ? *).
std::optional<std::string> CheckArchiveName(std::string_view name);

// Windows file time (100 ns since 1601) of a Unix time.
std::uint64_t FileTimeOf(std::int64_t seconds, std::uint32_t nanoseconds);

class MpqBuilder {
public:
    // A new, empty archive with `hashTableSize` entries (a power of two).
    MpqBuilder(ArchiveSink& sink, std::uint32_t hashTableSize, MpqCompression compression,
               std::string archiveName = {});

    // Starts from the archive `read` gives, `length` bytes long, whose bytes
    // the sink already holds as they stand. Names come from its list file.
    static Result<MpqBuilder> Edit(ArchiveSink& sink, const ArchiveReadAt& read, const ArchiveFetch& fetch,
                                   std::uint64_t length, MpqCompression compression, const std::string& archiveName);

    // A new archive in `sink` with the files of `from` (made with Edit) and
    // none of its holes: the stored bytes are copied as they are, in their
    // order, from `read`.
    static Result<MpqBuilder> Compacted(ArchiveSink& sink, const MpqBuilder& from, const ArchiveReadAt& read);

    // Adds the file, or replaces the one of the same name.
    Status Add(std::string_view name, std::span<const std::uint8_t> bytes, std::uint64_t fileTime);
    // False when the archive holds no such name.
    bool Remove(std::string_view name);
    bool Has(std::string_view name) const;
    // The names the archive is known to hold, in block order.
    std::vector<std::string> Names() const;

    // Writes the list file, the attributes, both tables and the header.
    Status Finish();

    std::uint64_t StoredBytes() const { return storedBytes_; }
    std::uint64_t FileBytes() const { return fileBytes_; }

private:
    struct BlockInfo {
        std::string name;  // empty when no list file named it
        std::uint32_t crc = 0;
        std::uint64_t fileTime = 0;
    };
    Status Append(std::span<const std::uint8_t> bytes);
    std::optional<std::size_t> FindHashEntry(std::string_view name) const;
    Status Place(std::string_view name, std::uint32_t blockIndex);
    Status PutFile(std::string_view name, std::span<const std::uint8_t> bytes, std::uint64_t fileTime);
    std::uint32_t FreeBlock();

    ArchiveSink* sink_;
    MpqCompression compression_;
    std::vector<HashEntry> hash_;
    std::vector<BlockEntry> blocks_;
    std::vector<BlockInfo> info_;
    std::vector<std::uint32_t> freeBlocks_;  // emptied by removals, taken again first
    std::uint64_t end_ = MpqHeaderSize;  // where the next file's bytes go
    SectorEncoder encoder_;
    std::vector<std::uint8_t> scratch_;
    std::uint64_t storedBytes_ = 0;
    std::uint64_t fileBytes_ = 0;
    std::string archiveName_;
};

// The names a list file holds, for callers that read one.
std::vector<std::string> ListFileNames(std::span<const std::uint8_t> bytes);

}  // namespace kq
