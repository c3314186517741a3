#include "tools/demo/archive_writer.h"

#include <StormLib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "tools/demo/list_file_entry.h"

namespace kq::demo {
namespace {

constexpr DWORD kSectorSize = 0x1000;

struct StorageMethod {
    DWORD flags;
    DWORD firstSector;  // compression of sector 0 (MPQ_FILE_COMPRESS files)
    DWORD otherSectors;
};

StorageMethod MethodFor(Storage storage) {
    switch (storage) {
    case Storage::Stored: return {0, 0, 0};
    case Storage::StoredEncrypted: return {MPQ_FILE_ENCRYPTED, 0, 0};
    case Storage::Imploded: return {MPQ_FILE_IMPLODE, 0, 0};
    case Storage::ImplodedEncrypted: return {MPQ_FILE_IMPLODE | MPQ_FILE_ENCRYPTED, 0, 0};
    case Storage::Pkware: return {MPQ_FILE_COMPRESS, MPQ_COMPRESSION_PKWARE, MPQ_COMPRESSION_PKWARE};
    case Storage::PkwareFixKey:
        return {MPQ_FILE_COMPRESS | MPQ_FILE_ENCRYPTED | MPQ_FILE_FIX_KEY, MPQ_COMPRESSION_PKWARE,
                MPQ_COMPRESSION_PKWARE};
    // The header sits in the first sector, which must survive exactly; lossy
    // ADPCM only touches the samples after it.
    case Storage::WaveMono:
        return {MPQ_FILE_COMPRESS, MPQ_COMPRESSION_PKWARE, MPQ_COMPRESSION_ADPCM_MONO | MPQ_COMPRESSION_HUFFMANN};
    case Storage::WaveStereo:
        return {MPQ_FILE_COMPRESS, MPQ_COMPRESSION_PKWARE, MPQ_COMPRESSION_ADPCM_STEREO | MPQ_COMPRESSION_HUFFMANN};
    }
    return {0, 0, 0};
}

// The name hash ignores case and takes / for \, so names that differ only
// so are one file.
bool SameGamePath(std::string_view a, std::string_view b) {
    auto fold = [](char c) {
        return c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

std::string_view StorageName(Storage storage) {
    switch (storage) {
    case Storage::Stored: return "stored";
    case Storage::StoredEncrypted: return "stored, encrypted";
    case Storage::Imploded: return "imploded";
    case Storage::ImplodedEncrypted: return "imploded, encrypted";
    case Storage::Pkware: return "compressed (PKWARE)";
    case Storage::PkwareFixKey: return "compressed (PKWARE), encrypted, fixed key";
    case Storage::WaveMono: return "wave (PKWARE + ADPCM mono + Huffman)";
    case Storage::WaveStereo: return "wave (PKWARE + ADPCM stereo + Huffman)";
    }
    return "?";
}

ArchiveWriter::ArchiveWriter(const std::string& path, std::uint32_t maxFiles) : path_(path) {
    // StormLib refuses to create over an existing file.
    std::error_code error;
    std::filesystem::remove(path_, error);
    if (error) {
        Fail("cannot replace", path_);
        return;
    }

    SFILE_CREATE_MPQ create{};
    create.cbSize = sizeof(create);
    create.dwMpqVersion = MPQ_FORMAT_VERSION_1;
    // StormLib's own list would name only the files held; ours is packed by
    // Finish.
    create.dwFileFlags1 = 0;
    create.dwFileFlags2 = 0;  // no (attributes): it would hold file times
    create.dwFileFlags3 = 0;  // no (signature)
    create.dwAttrFlags = 0;
    create.dwSectorSize = kSectorSize;
    create.dwMaxFileCount = maxFiles;
    HANDLE archive = nullptr;
    if (!SFileCreateArchive2(path_.c_str(), &create, &archive)) {
        Fail("cannot create", path_);
        return;
    }
    archive_ = archive;
    DWORD entries = 0;
    if (!SFileGetFileInfo(archive, SFileMpqHashTableSize, &entries, sizeof(entries), nullptr) || entries == 0) {
        Fail("cannot size the hash table of", path_);
        return;
    }
    hashTableSize_ = entries;
}

ArchiveWriter::~ArchiveWriter() {
    if (archive_) SFileCloseArchive(archive_);
}

bool ArchiveWriter::Fail(std::string_view what, std::string_view gamePath) {
    std::fprintf(stderr, "make-demo-game: %.*s %.*s (error %d)\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(gamePath.size()), gamePath.data(), static_cast<int>(GetLastError()));
    ok_ = false;
    return false;
}

void ArchiveWriter::Add(std::string_view gamePath, std::span<const std::uint8_t> bytes, Storage storage) {
    if (Write(gamePath, bytes, storage)) packed_.push_back({std::string(gamePath), storage, bytes.size()});
}

void ArchiveWriter::ListOnly(std::string_view gamePath) { listedOnly_.emplace_back(gamePath); }

bool ArchiveWriter::Write(std::string_view gamePath, std::span<const std::uint8_t> bytes, Storage storage) {
    if (!ok_ || !archive_) return false;
    const std::string name(gamePath);
    const StorageMethod method = MethodFor(storage);
    HANDLE file = nullptr;
    // File time 0 and the neutral locale: nothing of the moment goes in.
    if (!SFileCreateFile(archive_, name.c_str(), 0, static_cast<DWORD>(bytes.size()), 0,
                         method.flags | MPQ_FILE_REPLACEEXISTING, &file)) {
        return Fail("cannot add", gamePath);
    }
    // StormLib compresses each complete sector with the method of the write
    // that completed it, so the first sector goes in a write of its own.
    const std::size_t first = std::min<std::size_t>(bytes.size(), kSectorSize);
    bool written = first == 0 || SFileWriteFile(file, bytes.data(), static_cast<DWORD>(first), method.firstSector);
    if (written && bytes.size() > first) {
        written = SFileWriteFile(file, bytes.data() + first, static_cast<DWORD>(bytes.size() - first),
                                 method.otherSectors);
    }
    const bool finished = SFileFinishFile(file);
    if (!written || !finished) return Fail("cannot write", gamePath);
    return true;
}

bool ArchiveWriter::WriteListFile(const std::string& standIn) {
    std::vector<std::string> names = listedOnly_;
    for (const PackedFile& file : packed_) {
        const bool alsoListed = std::any_of(listedOnly_.begin(), listedOnly_.end(), [&](const std::string& other) {
            return SameGamePath(other, file.gamePath);
        });
        if (alsoListed) return Fail("listed as not held, yet packed:", file.gamePath);
        names.push_back(file.gamePath);
    }
    // Sorted without regard to case, as StormLib sorts the lists it writes.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    std::vector<std::uint8_t> text;
    for (const std::string& name : names) {
        text.insert(text.end(), name.begin(), name.end());
        text.push_back('\r');
        text.push_back('\n');
    }
    // Imploded, so that the list file needs no compressor the program lacks.
    if (!Write(standIn, text, Storage::Imploded)) return false;
    packed_.push_back({std::string(ListFileName), Storage::Imploded, text.size()});
    return true;
}

bool ArchiveWriter::Finish() {
    if (!archive_) return ok_;
    const std::string standIn = ok_ ? ListFileStandIn(hashTableSize_) : std::string();
    const bool listed = ok_ && WriteListFile(standIn);
    if (!SFileCloseArchive(archive_)) Fail("cannot finish", path_);
    archive_ = nullptr;
    if (listed && ok_ && !RenameToListFile(path_, standIn)) ok_ = false;
    return ok_;
}

}  // namespace kq::demo
