#include "archive/mpq_reader.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "archive/mpq_crypt.h"
#include "archive/mpq_layout.h"
#include "archive/sector_decode.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace kq {

namespace {

// Once opened, an archive's header and tables are only read, and its file
// only through pread: several threads may decode files of it at once. Each
// decode borrows a sector buffer of its own from the spares.
struct MpqArchive : Counted {
    MpqHeader header{};
    CountedVector<HashEntry> hashTable;
    CountedVector<BlockEntry> blockTable;
    std::mutex spareLock;
    CountedVector<MemBlock> spareBuffers;
    std::string path;
    std::optional<InputFile> file;
    // Where the header stands in the file (an archive may follow other data
    // at a 512-byte boundary); every offset of the archive counts from it,
    // and fileLength is what follows it.
    std::uint64_t archiveOffset = 0;
    std::uint64_t fileLength = 0;
    ArchiveHandle handle = NoHandle;
};

std::size_t ReadAt(MpqArchive& a, std::uint64_t offset, std::span<std::uint8_t> buffer) {
    return a.file->ReadAt(a.archiveOffset + offset, buffer);
}

struct OpenFile : Counted {
    ArchiveHandle archive = NoHandle;
    MpqFile handle = NoHandle;
    MemBlock content;
    std::uint32_t position = 0;
    std::uint32_t size = 0;
};

// The archives in the order of opening (the search order of lookups in
// every archive), and the open files. The locks guard the lists only: they
// are held to find, add or remove an entry, never while a file is read or
// decoded.
CountedVector<MpqArchive*> ArchiveList;
CountedVector<OpenFile*> OpenFileList;
MpqFile LastFileHandle = 0;
std::shared_mutex ArchiveListLock;
std::mutex OpenFileListLock;

MpqArchive* FindArchive(ArchiveHandle handle) {
    const std::shared_lock<std::shared_mutex> guard(ArchiveListLock);
    for (auto* a : ArchiveList)
        if (a->handle == handle) return a;
    return nullptr;
}

OpenFile* FindOpenFileLocked(MpqFile handle) {
    for (auto* f : OpenFileList)
        if (f->handle == handle) return f;
    return nullptr;
}

OpenFile* FindOpenFile(MpqFile handle) {
    const std::lock_guard<std::mutex> guard(OpenFileListLock);
    return FindOpenFileLocked(handle);
}

// A sector buffer for one decode: a spare one, else a new one. Empty when
// memory is lacking.
MemBlock BorrowSectorBuffer(MpqArchive& a) {
    {
        const std::lock_guard<std::mutex> guard(a.spareLock);
        if (!a.spareBuffers.empty()) {
            MemBlock buffer = std::move(a.spareBuffers.back());
            a.spareBuffers.pop_back();
            return buffer;
        }
    }
    return MemBlock(static_cast<std::uint8_t*>(MemAlloc(SectorBufferSize)));
}

void ReturnSectorBuffer(MpqArchive& a, MemBlock buffer) {
    const std::lock_guard<std::mutex> guard(a.spareLock);
    a.spareBuffers.push_back(std::move(buffer));
}

template <class T>
void RemoveFrom(CountedVector<T*>& list, T* item) {
    list.erase(std::find(list.begin(), list.end(), item));
    if (list.empty()) list.shrink_to_fit();  // the list head goes with its last element
}

void DiscardFile(OpenFile* file) {
    {
        const std::lock_guard<std::mutex> guard(OpenFileListLock);
        RemoveFrom(OpenFileList, file);
    }
    delete file;
}

void Add(FaultList* faults, Fault fault) {
    if (faults) faults->push_back(std::move(fault));
}

void DestroyArchive(MpqArchive* archive, FaultList* faults) {
    // Files still open on the archive are closed with it, one fault each.
    CountedVector<OpenFile*> left;
    {
        const std::lock_guard<std::mutex> guard(OpenFileListLock);
        for (OpenFile* f : OpenFileList)
            if (f->archive == archive->handle) left.push_back(f);
    }
    for (OpenFile* f : left) {
        Add(faults, Fault{FaultKind::BadInput, "MPQ", archive->path, "a file of it was still open when it was closed",
                          FaultSeverity::Warning, FaultMessage::ArchiveFileLeftOpen});
        DiscardFile(f);
    }
    delete archive;
}

MpqHeader ParseHeader(std::span<const std::uint8_t, MpqHeaderSize> bytes) {
    ByteReader r(bytes);
    MpqHeader h;
    h.signature = r.U32();
    h.headerSize = r.U32();
    h.archiveSize = r.U32();
    h.formatVersion = r.U16();
    h.sectorSizeShift = r.U16();
    h.hashTableOffset = r.U32();
    h.blockTableOffset = r.U32();
    h.hashTableEntries = r.U32();
    h.blockTableEntries = r.U32();
    return h;
}

// Reads and decrypts a table of 16-byte entries; false when it does not lie
// wholly inside the archive file.
template <class Entry>
bool ReadTable(MpqArchive& a, std::uint32_t offset, std::uint32_t count, std::string_view keyName,
               CountedVector<Entry>& table) {
    std::uint64_t bytes = std::uint64_t{count} * sizeof(Entry);
    if (offset > a.fileLength || bytes > a.fileLength - offset) return false;
    CountedVector<std::uint32_t> words(count * 4);
    auto raw = std::as_writable_bytes(std::span(words));
    if (ReadAt(a, offset, {reinterpret_cast<std::uint8_t*>(raw.data()), raw.size()}) != raw.size())
        return false;
    for (auto& w : words) w = LoadLe32(reinterpret_cast<const std::uint8_t*>(&w));
    DecryptWords(words, HashFileName(keyName, HashKey));
    table.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(&table[i], &words[i * 4], sizeof(Entry));
    return true;
}

bool IsPowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The hash entry for a name: walk from its position until a match, a
// never-used entry, or a whole round. Entries of deleted files (block index
// 0xFFFFFFFE) are passed over: files added after them lie further on.
const HashEntry* FindHashEntry(const MpqArchive& a, std::string_view name) {
    const std::uint32_t count = static_cast<std::uint32_t>(a.hashTable.size());
    if (count == 0) return nullptr;
    const std::uint32_t start = HashFileName(name, HashPosition);
    const std::uint32_t checkA = HashFileName(name, HashCheckA);
    const std::uint32_t checkB = HashFileName(name, HashCheckB);
    for (std::uint32_t j = 0; j < count; ++j) {
        const HashEntry& e = a.hashTable[(start + j) & (count - 1)];
        if (e.blockIndex == HashEntryNeverUsed) return nullptr;
        if (e.blockIndex == HashEntryDeleted) continue;
        if (e.checkA == checkA && e.checkB == checkB) return &e;
    }
    return nullptr;
}

std::uint32_t FileKey(std::string_view name, const BlockEntry& block) {
    std::size_t slash = name.rfind('\\');
    std::string_view part = (slash == std::string_view::npos || slash == 0) ? name : name.substr(slash + 1);
    std::uint32_t key = HashFileName(part, HashKey);
    if ((block.flags & FileFixKey) && (block.flags & FileCompressed))
        key = (key + block.offset) ^ block.fileSize;
    return key;
}

bool IsEncrypted(const BlockEntry& block) { return (block.flags & (FileEncrypted | FileFixKey)) != 0; }

// Why a file could not be decoded: the one message shown names it.
struct FileFault {
    SectorFault kind = SectorFault::None;
    std::uint8_t methods = 0;  // with UnsupportedMethod
    explicit operator bool() const { return kind != SectorFault::None; }
};
constexpr FileFault Decoded{};
constexpr FileFault Damaged{SectorFault::Damaged, 0};

// A file stored as is: its bytes, decrypted in 4096-byte chunks with rising
// keys when encrypted.
FileFault DecodeStoredFile(MpqArchive& a, const BlockEntry& block, std::uint32_t key, std::span<std::uint8_t> out) {
    if (ReadAt(a, block.offset, out) != out.size()) return Damaged;
    if (IsEncrypted(block)) {
        for (std::size_t pos = 0; pos < out.size(); pos += SectorSize, ++key)
            DecryptBlock(out.subspan(pos, std::min<std::size_t>(SectorSize, out.size() - pos)), key);
    }
    return Decoded;
}

std::uint32_t SectorCount(const BlockEntry& block) { return (block.fileSize - 1) / SectorSize + 1; }

FileFault DecodeSectoredFile(MpqArchive& a, const BlockEntry& block, std::uint32_t key, std::span<std::uint8_t> out) {
    if (block.fileSize == 0) return Decoded;
    const std::uint32_t sectors = SectorCount(block);
    struct Borrowed {
        MpqArchive& archive;
        MemBlock block;
        ~Borrowed() {
            if (block) ReturnSectorBuffer(archive, std::move(block));
        }
    } borrowed{a, BorrowSectorBuffer(a)};
    if (!borrowed.block) return Damaged;
    std::span<std::uint8_t, SectorBufferSize> buffer(borrowed.block.get(), SectorBufferSize);
    const bool encrypted = IsEncrypted(block);

    // The offset table gives each sector's stored length; the sectors follow
    // it one after the other.
    std::span<std::uint8_t> table = buffer.subspan(OffsetTableAreaOffset, (sectors + 1) * 4);
    std::uint64_t pos = block.offset;
    const std::uint64_t end = std::uint64_t{block.offset} + block.storedSize;
    // A file that fits beside its table is read in one go (most files of an
    // archive are small); its sectors are then copied from there.
    const bool whole = block.storedSize <= SectorBufferSize - OffsetTableAreaOffset;
    if (whole) {
        if (ReadAt(a, pos, buffer.subspan(OffsetTableAreaOffset, block.storedSize)) != block.storedSize) return Damaged;
    } else if (ReadAt(a, pos, table) != table.size()) {
        return Damaged;
    }
    pos += table.size();
    if (encrypted) DecryptBlock(table, key - 1);

    std::size_t written = 0;
    const bool methodByte = (block.flags & FileCompressed) != 0;
    for (std::uint32_t i = 0; i < sectors; ++i) {
        const std::uint32_t stored = LoadLe32(&table[(i + 1) * 4]) - LoadLe32(&table[i * 4]);
        const bool last = i + 1 == sectors;
        const std::uint32_t expected = last ? block.fileSize - i * SectorSize : SectorSize;
        if (stored > SectorSize || stored > end - pos) return Damaged;
        std::span<std::uint8_t> raw = buffer.subspan(RawAreaOffset, stored);
        if (whole) std::memcpy(raw.data(), buffer.data() + OffsetTableAreaOffset + (pos - block.offset), stored);
        else if (ReadAt(a, pos, raw) != stored) return Damaged;
        pos += stored;
        if (encrypted) DecryptBlock(raw, key + i);

        std::span<const std::uint8_t> sector = raw;
        const bool isRaw = stored == SectorSize || (last && stored == (block.fileSize & 0xFFF));
        if (!isRaw) {
            const DecodedSector decoded = DecodeSector(buffer, stored, methodByte);
            if (decoded.fault != SectorFault::None) return {decoded.fault, decoded.methods};
            sector = decoded.bytes;
        }
        // Every sector but the last decodes to 4096 bytes, the last to the
        // rest; anything else means the file is damaged.
        if (sector.size() != expected) return Damaged;
        std::memcpy(out.data() + written, sector.data(), sector.size());
        written += sector.size();
    }
    return written == out.size() ? Decoded : Damaged;
}

bool IsSectored(const BlockEntry& block) { return (block.flags & (FileImploded | FileCompressed)) != 0; }

// Whether the block can hold the file it describes: its bytes inside the
// archive, and its file size no more than they can encode (a stored file
// holds exactly its size; a sectored one needs an offset table of 4 bytes a
// sector before its sectors). Checked before the file's buffer is allocated,
// so that a damaged table never costs more memory than the archive holds.
bool BlockFitsArchive(const MpqArchive& a, const BlockEntry& block) {
    if (block.offset > a.fileLength || block.storedSize > a.fileLength - block.offset) return false;
    if (!IsSectored(block)) return block.fileSize == block.storedSize;
    if (block.fileSize == 0) return true;
    const std::uint64_t tableEntries = std::uint64_t{SectorCount(block)} + 1;
    return tableEntries <= MaxOffsetTableEntries && tableEntries * 4 <= block.storedSize;
}

FileFault DecodeFile(MpqArchive& a, const BlockEntry& block, std::string_view name, std::span<std::uint8_t> out) {
    const std::uint32_t key = IsEncrypted(block) ? FileKey(name, block) : 0;
    if (IsSectored(block)) return DecodeSectoredFile(a, block, key, out);
    return DecodeStoredFile(a, block, key, out);
}

void ReportCorrupt(const MpqArchive& a, std::string_view name, FaultList* faults) {
    Add(faults, Fault{FaultKind::Damaged, "", std::string(name), "its copy in " + a.path + " appears to be corrupt",
                      FaultSeverity::Error, FaultMessage::ArchiveFileCorrupt, a.path});
}

void ReportFault(const MpqArchive& a, std::string_view name, const FileFault& fault, FaultList* faults) {
    if (fault.kind != SectorFault::UnsupportedMethod) return ReportCorrupt(a, name, faults);
    Add(faults, Fault{FaultKind::Unsupported, "", std::string(name), DescribeUnsupportedMethod(fault.methods),
                      FaultSeverity::Error, FaultMessage::ArchiveMethodUnsupported, a.path});
}

Fault MemoryFault(const MpqArchive& a, std::string_view name) {
    return Fault{FaultKind::Io, "", std::string(name), "there is not enough memory to open it", FaultSeverity::Error,
                 FaultMessage::ArchiveFileMemory, a.path};
}

// Called with OpenFileListLock held.
MpqFile NextFileHandle() {
    do {
        LastFileHandle = LastFileHandle == INT32_MAX ? 1 : LastFileHandle + 1;
    } while (FindOpenFileLocked(LastFileHandle));
    return LastFileHandle;
}

// One archive's attempt to open a file.
bool OpenInArchive(MpqArchive& a, std::string_view name, MpqFile* out, FaultList* faults) {
    const HashEntry* entry = FindHashEntry(a, name);
    if (!entry) return false;
    if (entry->blockIndex >= a.blockTable.size()) {
        ReportCorrupt(a, name, faults);
        return false;
    }
    const BlockEntry& block = a.blockTable[entry->blockIndex];

    if (!BlockFitsArchive(a, block)) {
        ReportCorrupt(a, name, faults);
        return false;
    }

    auto* file = new OpenFile;
    if (!file) {
        Add(faults, MemoryFault(a, name));
        return false;
    }
    file->archive = a.handle;
    file->size = block.fileSize;
    {
        const std::lock_guard<std::mutex> guard(OpenFileListLock);
        file->handle = NextFileHandle();
        OpenFileList.push_back(file);
    }

    file->content.reset(static_cast<std::uint8_t*>(MemAlloc(std::max<std::uint32_t>(block.fileSize, 1))));
    if (!file->content) {
        Add(faults, MemoryFault(a, name));
        DiscardFile(file);
        return false;
    }
    if (const FileFault fault = DecodeFile(a, block, name, {file->content.get(), block.fileSize})) {
        ReportFault(a, name, fault, faults);
        DiscardFile(file);
        return false;
    }
    *out = file->handle;
    return true;
}

// The game's reader looks for the header at every 512-byte boundary, so an
// archive may follow other data (an installer, a map's preamble). The first
// boundary holding the signature and a 32-byte header size is the archive.
std::optional<std::uint64_t> FindHeader(InputFile& file, std::uint64_t length) {
    constexpr std::uint64_t Step = 512;
    constexpr std::size_t Chunk = 64 * 1024;
    std::vector<std::uint8_t> buffer(Chunk + MpqHeaderSize);
    for (std::uint64_t base = 0; base + MpqHeaderSize <= length; base += Chunk) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - base));
        const std::size_t got = file.ReadAt(base, {buffer.data(), want});
        for (std::size_t at = 0; at + MpqHeaderSize <= got && at < Chunk; at += Step) {
            if (LoadLe32(&buffer[at]) == MpqSignature && LoadLe32(&buffer[at + 4]) == MpqHeaderSize) return base + at;
        }
        if (got < want) break;
    }
    return std::nullopt;
}

}  // namespace

int OpenArchive(std::string_view path, int, int, ArchiveHandle* archive) {
    *archive = NoHandle;
    auto* a = new MpqArchive;
    if (!a) return 0;
    a->path = std::string(path);
    a->file = InputFile::Open(a->path);
    auto fail = [&] {
        delete a;
        return 0;
    };
    if (!a->file) return fail();
    auto length = a->file->Size();
    if (!length) return fail();
    a->fileLength = *length;

    const std::optional<std::uint64_t> at = FindHeader(*a->file, *length);
    if (!at) return fail();
    a->archiveOffset = *at;
    a->fileLength = *length - *at;
    std::uint8_t headerBytes[MpqHeaderSize];
    if (ReadAt(*a, 0, headerBytes) != MpqHeaderSize) return fail();
    a->header = ParseHeader(std::span<const std::uint8_t, MpqHeaderSize>(headerBytes));
    // Tables that are not a power of two or do not lie inside the file are
    // damage; such an archive is not opened.
    if (a->header.hashTableEntries != 0 && !IsPowerOfTwo(a->header.hashTableEntries)) return fail();
    if (!ReadTable(*a, a->header.hashTableOffset, a->header.hashTableEntries, "(hash table)", a->hashTable) ||
        !ReadTable(*a, a->header.blockTableOffset, a->header.blockTableEntries, "(block table)", a->blockTable))
        return fail();
    // One buffer from the start, so that a single reader never allocates one.
    MemBlock first(static_cast<std::uint8_t*>(MemAlloc(SectorBufferSize)));
    if (!first) return fail();
    a->spareBuffers.push_back(std::move(first));

    a->handle = a->file->Descriptor();
    const std::unique_lock<std::shared_mutex> guard(ArchiveListLock);
    ArchiveList.push_back(a);
    *archive = a->handle;
    return 1;
}

int CloseArchive(ArchiveHandle archive, FaultList* faults) {
    MpqArchive* a = nullptr;
    {
        const std::unique_lock<std::shared_mutex> guard(ArchiveListLock);
        for (auto* each : ArchiveList)
            if (each->handle == archive) a = each;
        if (!a) return 0;
        RemoveFrom(ArchiveList, a);
    }
    std::optional<InputFile> file = std::move(a->file);
    DestroyArchive(a, faults);
    return file->Close() ? 1 : 0;
}

int ArchiveHasFile(ArchiveHandle archive, std::string_view name) {
    auto has = [&](const MpqArchive& a) {
        const HashEntry* e = FindHashEntry(a, name);
        return e && e->blockIndex < a.blockTable.size();
    };
    if (archive != NoHandle) {
        const MpqArchive* a = FindArchive(archive);
        return a && has(*a) ? 1 : 0;
    }
    const std::shared_lock<std::shared_mutex> guard(ArchiveListLock);
    for (const auto* a : ArchiveList)
        if (has(*a)) return 1;
    return 0;
}

int OpenArchiveFile(ArchiveHandle archive, std::string_view name, int, MpqFile* file, FaultList* faults) {
    *file = NoHandle;
    if (archive != NoHandle) {
        MpqArchive* a = FindArchive(archive);
        return a && OpenInArchive(*a, name, file, faults) ? 1 : 0;
    }
    // A file damaged in one archive is looked for in the next. The list is
    // copied so that another thread may open or close archives meanwhile.
    CountedVector<MpqArchive*> order;
    {
        const std::shared_lock<std::shared_mutex> guard(ArchiveListLock);
        order = ArchiveList;
    }
    for (auto* a : order)
        if (OpenInArchive(*a, name, file, faults)) return 1;
    return 0;
}

int CloseArchiveFile(MpqFile file) {
    OpenFile* f = FindOpenFile(file);
    if (!f) return 0;
    DiscardFile(f);
    return 1;
}

int ReadArchiveFile(MpqFile file, void* destination, std::uint32_t count, std::uint32_t* copied, int) {
    std::uint32_t n = 0;
    if (OpenFile* f = FindOpenFile(file)) {
        n = std::min(count, f->size - f->position);
        if (n) std::memcpy(destination, f->content.get() + f->position, n);
        f->position += n;
    }
    if (copied) *copied = n;
    return 1;
}

std::uint32_t GetArchiveFileSize(MpqFile file, int) {
    const OpenFile* f = FindOpenFile(file);
    return f ? f->size : 0xFFFFFFFF;
}

}  // namespace kq
