/*
 * Builds or edits an MPQ archive by appending to a sink, with the hash table, blocks and file
 * details held in memory until the end. A builder starts empty, from Edit or from Compacted; Add
 * and Remove then change the tables, and PutFile encodes a file and appends it at end_. blocks_
 * and info_ run in parallel, one index meaning the same file in both, and hash entries refer to
 * files by that index. Finish must come last: it adds the list file, the attributes and the tables
 * behind the file data, then writes the header that points to them.
 */
#include "archive/mpq_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "archive/list_file.h"
#include "archive/mpq_crypt.h"
#include "platform/byte_reader.h"
#include "platform/game_paths.h"

namespace kq {

namespace {

constexpr std::string_view ListFileName = "(listfile)";
constexpr std::string_view AttributesName = "(attributes)";
constexpr std::uint32_t AttributesVersion = 100;
// These bits say which arrays follow the eight bytes of version and flags: a 4-byte CRC for each
// block, then an 8-byte time for each.
constexpr std::uint32_t AttributesCrc32 = 0x1;
constexpr std::uint32_t AttributesFileTime = 0x2;
constexpr std::uint16_t SectorSizeShift = 3;  // 512 << 3 = 4096

Fault WriteFault(const std::string& archive) {
    return {FaultKind::Io, "MPQ", archive, "it cannot be written completely"};
}

// Place may fill either kind of slot, but FindHashEntry must tell them apart: a never-used slot
// ends its search, a deleted one does not.
bool IsDeletedOrFree(const HashEntry& e) {
    return e.blockIndex == HashEntryNeverUsed || e.blockIndex == HashEntryDeleted;
}

// Leftover bytes that make no whole word are dropped, and an empty buffer gives no words.
std::vector<std::uint32_t> TableWords(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = LoadLe32(&bytes[4 * i]);
    return words;
}

// Adds after whatever `out` holds, so Finish can put both tables back to back in one buffer.
void PutWords(std::vector<std::uint8_t>& out, std::span<const std::uint32_t> words) {
    const std::size_t at = out.size();
    out.resize(at + 4 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i) StoreLe32(&out[at + 4 * i], words[i]);
}

}  // namespace

// 11 files want 11 + 3 + 1 = 15 and get 16 entries; 12 want 17 and get 32. The size stops at
// MaxHashTableEntries even when more is wanted, and it is then Place that reports a full table.
std::uint32_t HashTableSizeFor(std::size_t files) {
    const std::size_t wanted = files + files / 3 + 1;
    std::uint32_t size = MinHashTableEntries;
    while (size < wanted && size < MaxHashTableEntries) size <<= 1;
    return size;
}

std::optional<std::string> CheckArchiveName(std::string_view name) {
    if (const GamePathProblem problem = CheckGamePath(name); problem != GamePathProblem::None) {
        switch (problem) {
        case GamePathProblem::Empty: return "the name is empty";
        case GamePathProblem::Absolute: return "it is an absolute path";
        case GamePathProblem::DriveLetter: return "it starts with a drive letter";
        case GamePathProblem::ParentComponent: return "it has a \"..\" component";
        case GamePathProblem::EmbeddedNul: return "it holds a NUL character";
        case GamePathProblem::None: break;
        }
    }
    if (name.size() > MaxGamePathLength)
        return "it is longer than " + std::to_string(MaxGamePathLength) + " characters";
    // Taken as unsigned, so that bytes from 0x80 up do not count as control characters. The two
    // slashes are not in the set below, as they separate the parts of a path.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return "it holds a control character";
        if (std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return std::string("it holds the character ") + static_cast<char>(c) + ", which file names cannot";
    }
    // back() needs at least one character, which is why the empty name has to be turned away
    // first.
    if (name.back() == '\\' || name.back() == '/') return "it does not end in a file name";
    return std::nullopt;
}

// Shifts the epoch by the seconds between 1601 and 1970, then counts steps of 100 ns: Unix time 0
// gives 116444736000000000. A time before 1601 cannot be expressed and gives 0; a remainder below
// 100 ns is dropped.
std::uint64_t FileTimeOf(std::int64_t seconds, std::uint32_t nanoseconds) {
    constexpr std::int64_t From1601 = 11644473600;
    if (seconds < -From1601) return 0;
    return static_cast<std::uint64_t>(seconds + From1601) * 10000000u + nanoseconds / 100;
}

std::vector<std::string> ListFileNames(std::span<const std::uint8_t> bytes) {
    return SplitListFile(bytes, {true});
}

// Each slot starts as never used, so a lookup in an empty table ends at its first probe. The size
// must be a power of two because lookups use size - 1 as a bit mask.
MpqBuilder::MpqBuilder(ArchiveSink& sink, std::uint32_t hashTableSize, MpqCompression compression,
                       std::string archiveName)
    : sink_(&sink), compression_(compression),
      hash_(hashTableSize, HashEntry{HashEntryNeverUsed, HashEntryNeverUsed, HashEntryNeverUsed, HashEntryNeverUsed}),
      archiveName_(std::move(archiveName)) {}

// The steps lean on each other: header, tables, check of the block indexes, names, then CRCs and
// times. Names must be known before the CRC fallback, which fetches files by name. Nothing is
// written to the sink here.
Result<MpqBuilder> MpqBuilder::Edit(ArchiveSink& sink, const ArchiveReadAt& read, const ArchiveFetch& fetch,
                                    std::uint64_t length, MpqCompression compression, const std::string& archiveName) {
    auto damaged = [&](const char* detail) { return Fault{FaultKind::Damaged, "MPQ", archiveName, detail}; };
    std::uint8_t headerBytes[MpqHeaderSize];
    if (read(0, headerBytes) != MpqHeaderSize || LoadLe32(headerBytes) != MpqSignature ||
        LoadLe32(headerBytes + 4) != MpqHeaderSize)
        return Fault{FaultKind::NotThisKind, "MPQ", archiveName, "it has no archive header at its start"};
    const std::uint32_t hashOffset = LoadLe32(headerBytes + 16), blockOffset = LoadLe32(headerBytes + 20);
    const std::uint32_t hashCount = LoadLe32(headerBytes + 24), blockCount = LoadLe32(headerBytes + 28);
    // n & (n - 1) is 0 for a power of two (32 & 31) but not for others (24 & 23 is 16); it is also
    // 0 for n = 0, hence the separate test. With another size the probe mask would miss slots.
    if (hashCount == 0 || (hashCount & (hashCount - 1)) != 0 || hashCount > MaxHashTableEntries)
        return damaged("its hash table size is not a power of two");
    // Each offset is compared with the length first, so the subtraction cannot wrap. The table
    // sizes are computed in 64 bits, since a 32-bit count times 16 could overflow.
    if (hashOffset > length || std::uint64_t{hashCount} * 16 > length - hashOffset || blockOffset > length ||
        std::uint64_t{blockCount} * 16 > length - blockOffset)
        return damaged("its tables lie beyond its end");

    MpqBuilder builder(sink, hashCount, compression);
    builder.archiveName_ = archiveName;
    auto readTable = [&](std::uint32_t offset, std::uint32_t count, std::string_view key) {
        std::vector<std::uint8_t> raw(std::size_t{count} * 16);
        // A short read leaves no words at all, which the size comparison below turns into a fault.
        if (read(offset, raw) != raw.size()) raw.clear();
        std::vector<std::uint32_t> words = TableWords(raw);
        DecryptWords(words, HashFileName(key, HashKey));
        return words;
    };
    const std::vector<std::uint32_t> hashWords = readTable(hashOffset, hashCount, "(hash table)");
    const std::vector<std::uint32_t> blockWords = readTable(blockOffset, blockCount, "(block table)");
    if (hashWords.size() != std::size_t{hashCount} * 4 || blockWords.size() != std::size_t{blockCount} * 4)
        return damaged("its tables cannot be read");
    for (std::uint32_t i = 0; i < hashCount; ++i)
        builder.hash_[i] = {hashWords[4 * i], hashWords[4 * i + 1], hashWords[4 * i + 2], hashWords[4 * i + 3]};
    builder.blocks_.resize(blockCount);
    builder.info_.resize(blockCount);
    for (std::uint32_t i = 0; i < blockCount; ++i)
        builder.blocks_[i] = {blockWords[4 * i], blockWords[4 * i + 1], blockWords[4 * i + 2], blockWords[4 * i + 3]};
    std::vector<bool> used(blockCount, false);
    for (const HashEntry& e : builder.hash_) {
        if (IsDeletedOrFree(e)) continue;
        // The name lookups below index info_ with an entry's blockIndex unchecked; this test is
        // what makes that valid.
        if (e.blockIndex >= blockCount) return damaged("a hash entry names no block");
        used[e.blockIndex] = true;
    }
    // Goes from the highest index down because FreeBlock takes from the back: with blocks 2 and 5
    // free the list is 5, 2, and block 2 is used first.
    for (std::uint32_t i = blockCount; i-- > 0;)
        if (!used[i] && builder.blocks_[i].flags == 0 && builder.blocks_[i].storedSize == 0) builder.freeBlocks_.push_back(i);
    // New bytes go behind everything the archive holds, its old tables included.
    builder.end_ = length;

    // The names the list file gives, each matched to its block.
    if (auto list = fetch(ListFileName)) {
        // A listed name without a hash entry is passed over, and a file that no listed name
        // matches keeps an empty name.
        for (const std::string& name : ListFileNames(*list)) {
            if (auto entry = builder.FindHashEntry(name)) builder.info_[builder.hash_[*entry].blockIndex].name = name;
        }
    }
    for (std::string_view special : {ListFileName, AttributesName})
        if (auto entry = builder.FindHashEntry(special)) builder.info_[builder.hash_[*entry].blockIndex].name = special;
    // CRCs and times from the attributes where they hold them; a file they
    // do not cover is read for its CRC.
    std::vector<bool> known(blockCount, false);
    if (auto attributes = fetch(AttributesName); attributes && attributes->size() >= 8) {
        const std::uint32_t flags = LoadLe32(attributes->data() + 4);
        std::size_t at = 8;
        if (flags & AttributesCrc32) {
            if (attributes->size() >= at + 4 * std::size_t{blockCount}) {
                for (std::uint32_t i = 0; i < blockCount; ++i) {
                    builder.info_[i].crc = LoadLe32(attributes->data() + at + 4 * i);
                    known[i] = true;
                }
            }
            // Stepped over even when the CRC array was cut short; the times then fail their own
            // size test. With 10 blocks the CRCs take bytes 8 to 47 and the times 48 to 127.
            at += 4 * std::size_t{blockCount};
        }
        if ((flags & AttributesFileTime) && attributes->size() >= at + 8 * std::size_t{blockCount}) {
            for (std::uint32_t i = 0; i < blockCount; ++i)
                builder.info_[i].fileTime = LoadLe32(attributes->data() + at + 8 * i) |
                                            (std::uint64_t{LoadLe32(attributes->data() + at + 8 * i + 4)} << 32);
        }
    }
    for (std::uint32_t i = 0; i < blockCount; ++i) {
        // Only a named file can be fetched, so an unnamed one without a stored CRC keeps 0, as
        // does one whose fetch gives nothing.
        if (known[i] || builder.info_[i].name.empty() || !(builder.blocks_[i].flags & FileExists)) continue;
        if (auto bytes = fetch(builder.info_[i].name))
            builder.info_[i].crc = static_cast<std::uint32_t>(crc32(0, bytes->data(), static_cast<uInt>(bytes->size())));
    }
    return builder;
}

// Copies the live files into a fresh builder, with `moved` mapping each old block index to its new
// one. The old list file and attributes are left out, as Finish writes new ones; `from` is not
// changed.
Result<MpqBuilder> MpqBuilder::Compacted(ArchiveSink& sink, const MpqBuilder& from, const ArchiveReadAt& read) {
    MpqBuilder to(sink, static_cast<std::uint32_t>(from.hash_.size()), from.compression_);
    to.archiveName_ = from.archiveName_;
    const std::uint8_t zeros[MpqHeaderSize] = {};
    // Goes straight to the sink: end_ already starts at MpqHeaderSize, and to.Append would count
    // these bytes a second time.
    if (!sink.Append(zeros)) return WriteFault(to.archiveName_);

    std::vector<bool> live(from.blocks_.size(), false);
    for (const HashEntry& e : from.hash_)
        if (!IsDeletedOrFree(e) && e.blockIndex < live.size()) live[e.blockIndex] = true;
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < from.blocks_.size(); ++i) {
        const std::string& name = from.info_[i].name;
        if (!live[i] || !(from.blocks_[i].flags & FileExists) || name == ListFileName || name == AttributesName) continue;
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return from.blocks_[a].offset < from.blocks_[b].offset; });
    std::vector<std::uint32_t> moved(from.blocks_.size(), HashEntryNeverUsed);
    std::vector<std::uint8_t> raw;
    for (std::uint32_t i : order) {
        BlockEntry block = from.blocks_[i];
        // The key of such a file depends on its offset, so its stored bytes decrypt only at the
        // same place. It passes when the files copied before it bring end_ exactly to its old
        // offset.
        if ((block.flags & FileFixKey) && block.offset != to.end_)
            return Fault{FaultKind::Unsupported, "MPQ", from.info_[i].name.empty() ? from.archiveName_ : from.info_[i].name,
                         "it is encrypted with a key tied to its place in the archive, so it cannot be moved"};
        raw.resize(block.storedSize);
        if (read(block.offset, raw) != raw.size())
            return Fault{FaultKind::Damaged, "MPQ", from.archiveName_, "a file's bytes lie beyond its end"};
        // Taken before Append moves end_ past this file's bytes.
        block.offset = static_cast<std::uint32_t>(to.end_);
        moved[i] = static_cast<std::uint32_t>(to.blocks_.size());
        to.blocks_.push_back(block);
        to.info_.push_back(from.info_[i]);
        to.storedBytes_ += block.storedSize;
        to.fileBytes_ += block.fileSize;
        if (Status s = to.Append(raw); !s) return s.error();
    }
    // Named files take fresh places in the hash table; a file no list file
    // names keeps its entry as it was.
    for (const HashEntry& e : from.hash_) {
        if (IsDeletedOrFree(e) || e.blockIndex >= moved.size() || moved[e.blockIndex] == HashEntryNeverUsed) continue;
        if (!from.info_[e.blockIndex].name.empty()) continue;
        const std::size_t at = static_cast<std::size_t>(&e - from.hash_.data());
        to.hash_[at] = {e.checkA, e.checkB, e.locale, moved[e.blockIndex]};
    }
    // Comes after the unnamed entries are set, so that Place probes past their slots instead of
    // taking them. Only a named file can be placed afresh, since its hashes are computed from the
    // name.
    for (std::uint32_t i : order)
        if (!from.info_[i].name.empty())
            if (Status placed = to.Place(from.info_[i].name, moved[i]); !placed) return placed.error();
    return to;
}

// Linear probing: the position hash gives the first slot, and the search moves on one slot at a
// time, wrapping at the end. In 16 slots a hash of 0x2F starts at 15 and continues at 0. The table
// holds no names, so the two check hashes stand for one. The locale is not compared: the first
// match in probe order wins. Without a never-used slot the loop ends after one full round.
std::optional<std::size_t> MpqBuilder::FindHashEntry(std::string_view name) const {
    const std::size_t mask = hash_.size() - 1;
    const std::uint32_t start = HashFileName(name, HashPosition);
    const std::uint32_t a = HashFileName(name, HashCheckA), b = HashFileName(name, HashCheckB);
    for (std::size_t j = 0; j < hash_.size(); ++j) {
        const std::size_t at = (start + j) & mask;
        const HashEntry& e = hash_[at];
        if (e.blockIndex == HashEntryNeverUsed) return std::nullopt;
        if (e.blockIndex != HashEntryDeleted && e.checkA == a && e.checkB == b) return at;
    }
    return std::nullopt;
}

bool MpqBuilder::Has(std::string_view name) const { return FindHashEntry(name).has_value(); }

// Does not look whether the name is there already, so the caller must do that first or a second
// entry could arise. The new entry gets locale 0.
Status MpqBuilder::Place(std::string_view name, std::uint32_t blockIndex) {
    const std::size_t mask = hash_.size() - 1;
    const std::uint32_t start = HashFileName(name, HashPosition);
    for (std::size_t j = 0; j < hash_.size(); ++j) {
        HashEntry& e = hash_[(start + j) & mask];
        if (IsDeletedOrFree(e)) {
            e = {HashFileName(name, HashCheckA), HashFileName(name, HashCheckB), 0, blockIndex};
            return {};
        }
    }
    return Fault{FaultKind::BadInput, "MPQ", archiveName_,
                 "more files than its hash table of " + std::to_string(hash_.size()) + " entries can hold"};
}

std::uint32_t MpqBuilder::FreeBlock() {
    // A block no hash entry uses any more (a removed file's) is taken again.
    while (!freeBlocks_.empty()) {
        const std::uint32_t index = freeBlocks_.back();
        freeBlocks_.pop_back();
        // An index whose block is no longer empty is dropped and the next one tried.
        if (index < blocks_.size() && blocks_[index].flags == 0 && blocks_[index].storedSize == 0) return index;
    }
    // Both vectors grow together to keep their indexes in step.
    blocks_.push_back({});
    info_.push_back({});
    return static_cast<std::uint32_t>(blocks_.size() - 1);
}

Status MpqBuilder::Append(std::span<const std::uint8_t> bytes) {
    if (!sink_->Append(bytes)) return WriteFault(archiveName_);
    // Moves only once the sink has taken the bytes, so that end_ stays the offset of the next
    // append.
    end_ += bytes.size();
    return {};
}

Status MpqBuilder::PutFile(std::string_view name, std::span<const std::uint8_t> bytes, std::uint64_t fileTime) {
    // Offsets and sizes are 32-bit in the tables. The extra eighth and 4096 bytes leave room for a
    // stored form larger than the input: 8000 bytes need 13096 free below the limit.
    if (bytes.size() > 0xFFFFFFFFu || end_ + bytes.size() + bytes.size() / 8 + 4096 > 0xFFFFFFFFu)
        return Fault{FaultKind::BadInput, "MPQ", archiveName_, "it would grow beyond 4 GB"};
    scratch_.clear();
    const EncodedFile encoded = EncodeFileData(bytes, compression_, encoder_, scratch_);
    std::uint32_t blockIndex;
    if (auto entry = FindHashEntry(name)) {
        blockIndex = hash_[*entry].blockIndex;  // replaced: its old bytes become a hole
    } else {
        blockIndex = FreeBlock();
        if (Status placed = Place(name, blockIndex); !placed) {
            // Without a hash entry nothing could reach the block, so it is taken off the end
            // again.
            if (blockIndex + 1 == blocks_.size()) {
                blocks_.pop_back();
                info_.pop_back();
            }
            return placed;
        }
    }
    // end_ is still the offset where scratch_ will begin, as Append runs last. The file size and
    // the CRC describe the bytes before encoding, the stored size those after it.
    blocks_[blockIndex] = {static_cast<std::uint32_t>(end_), static_cast<std::uint32_t>(scratch_.size()),
                           static_cast<std::uint32_t>(bytes.size()), encoded.flags};
    info_[blockIndex] = {std::string(name), static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))),
                         fileTime};
    storedBytes_ += scratch_.size();
    fileBytes_ += bytes.size();
    return Append(scratch_);
}

Status MpqBuilder::Add(std::string_view name, std::span<const std::uint8_t> bytes, std::uint64_t fileTime) {
    if (auto problem = CheckArchiveName(name))
        return Fault{FaultKind::BadInput, "MPQ", std::string(name), "it cannot be a name in an archive: " + *problem};
    if (end_ == MpqHeaderSize && blocks_.empty()) {
        // The header's place, written for real by Finish.
        const std::uint8_t zeros[MpqHeaderSize] = {};
        if (!sink_->Append(zeros)) return WriteFault(archiveName_);
    }
    return PutFile(name, bytes, fileTime);
}

// Changes the tables only, not the sink. If A sits in slot 5 and B, with the same first slot, in
// 6, the marker left in 5 keeps B within reach; a never-used entry there would end the search.
bool MpqBuilder::Remove(std::string_view name) {
    const auto entry = FindHashEntry(name);
    if (!entry) return false;
    // Read before the entry is overwritten, which loses the link to the block.
    const std::uint32_t blockIndex = hash_[*entry].blockIndex;
    // The marker the readers walk past; the file's bytes become a hole.
    hash_[*entry] = {HashEntryNeverUsed, HashEntryNeverUsed, HashEntryNeverUsed, HashEntryDeleted};
    if (blockIndex < blocks_.size()) {
        blocks_[blockIndex] = {};
        info_[blockIndex] = {};
        freeBlocks_.push_back(blockIndex);
    }
    return true;
}

std::vector<std::string> MpqBuilder::Names() const {
    std::vector<std::string> names;
    // Files without a known name are left out, so there can be fewer names than files.
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (!info_[i].name.empty() && (blocks_[i].flags & FileExists)) names.push_back(info_[i].name);
    return names;
}

// The list file goes in before the attributes so that its CRC is among them. The tables follow
// both, because these can still add blocks and hash entries.
Status MpqBuilder::Finish() {
    if (end_ == MpqHeaderSize && blocks_.empty()) {
        const std::uint8_t zeros[MpqHeaderSize] = {};
        if (!sink_->Append(zeros)) return WriteFault(archiveName_);
    }
    // The list file names every file but itself and the attributes.
    std::string list;
    for (const std::string& name : Names()) {
        if (name == ListFileName || name == AttributesName) continue;
        list += name;
        list += "\r\n";
    }
    if (Status s = PutFile(ListFileName, {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()}, 0); !s)
        return s;
    // The attributes' own entry is reserved first so that its arrays cover
    // it; its CRC and time stay 0, as the format has it.
    if (!FindHashEntry(AttributesName)) {
        const std::uint32_t index = FreeBlock();
        blocks_[index] = {static_cast<std::uint32_t>(end_), 0, 0, FileExists};
        info_[index] = {std::string(AttributesName), 0, 0};
        if (Status placed = Place(AttributesName, index); !placed) return placed;
    }
    // From here the number of blocks is fixed: PutFile finds this entry again and reuses its
    // block.
    const auto attributesEntry = FindHashEntry(AttributesName);
    const std::uint32_t attributesBlock = hash_[*attributesEntry].blockIndex;
    // With 3 blocks this makes 2 + 3 + 6 = 11 words, or 44 bytes.
    std::vector<std::uint32_t> words{AttributesVersion, AttributesCrc32 | AttributesFileTime};
    for (std::size_t i = 0; i < blocks_.size(); ++i) words.push_back(i == attributesBlock ? 0 : info_[i].crc);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const std::uint64_t t = i == attributesBlock ? 0 : info_[i].fileTime;
        words.push_back(static_cast<std::uint32_t>(t));
        words.push_back(static_cast<std::uint32_t>(t >> 32));
    }
    std::vector<std::uint8_t> attributes;
    PutWords(attributes, words);
    if (Status s = PutFile(AttributesName, attributes, 0); !s) return s;
    // PutFile has just set the real CRC here; it goes back to the 0 that the array holds.
    info_[attributesBlock].crc = 0;
    info_[attributesBlock].fileTime = 0;

    // The tables, encrypted, after the last file.
    std::vector<std::uint32_t> hashWords, blockWords;
    for (const HashEntry& e : hash_) hashWords.insert(hashWords.end(), {e.checkA, e.checkB, e.locale, e.blockIndex});
    for (const BlockEntry& b : blocks_) blockWords.insert(blockWords.end(), {b.offset, b.storedSize, b.fileSize, b.flags});
    // Encryption works on whole words, so it comes before PutWords lays them out as little-endian
    // bytes. Edit decrypts with the same keys.
    EncryptWords(hashWords, HashFileName("(hash table)", HashKey));
    EncryptWords(blockWords, HashFileName("(block table)", HashKey));
    // With end_ at 1000, 16 hash entries and 3 blocks, the hash table starts at 1000 and the block
    // table at 1256, and Append leaves end_ at 1304.
    const std::uint64_t hashOffset = end_;
    std::vector<std::uint8_t> tables;
    PutWords(tables, hashWords);
    const std::uint64_t blockOffset = end_ + tables.size();
    PutWords(tables, blockWords);
    if (blockOffset + blockWords.size() * 4 > 0xFFFFFFFFu)
        return Fault{FaultKind::BadInput, "MPQ", archiveName_, "it would grow beyond 4 GB"};
    if (Status s = Append(tables); !s) return s;

    std::uint8_t header[MpqHeaderSize] = {};
    StoreLe32(header, MpqSignature);
    StoreLe32(header + 4, MpqHeaderSize);
    // end_ includes the tables by now, so this is the length of the whole archive.
    StoreLe32(header + 8, static_cast<std::uint32_t>(end_));
    header[12] = 0;  // format version 0: the game's
    header[13] = 0;
    header[14] = static_cast<std::uint8_t>(SectorSizeShift);
    header[15] = 0;
    StoreLe32(header + 16, static_cast<std::uint32_t>(hashOffset));
    StoreLe32(header + 20, static_cast<std::uint32_t>(blockOffset));
    StoreLe32(header + 24, static_cast<std::uint32_t>(hash_.size()));
    StoreLe32(header + 28, static_cast<std::uint32_t>(blocks_.size()));
    // Comes last, when all it points to has been appended.
    if (!sink_->WriteAt(0, header)) return WriteFault(archiveName_);
    return {};
}

}  // namespace kq
