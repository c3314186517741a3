#include "tools/demo/archive_writer.h"

#include <StormLib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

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
    // Imploded, so that the list file needs no compressor the program lacks.
    create.dwFileFlags1 = MPQ_FILE_EXISTS | MPQ_FILE_IMPLODE;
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
    if (!ok_ || !archive_) return;
    const std::string name(gamePath);
    const StorageMethod method = MethodFor(storage);
    HANDLE file = nullptr;
    // File time 0 and the neutral locale: nothing of the moment goes in.
    if (!SFileCreateFile(archive_, name.c_str(), 0, static_cast<DWORD>(bytes.size()), 0,
                         method.flags | MPQ_FILE_REPLACEEXISTING, &file)) {
        Fail("cannot add", gamePath);
        return;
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
    if (!written || !finished) {
        Fail("cannot write", gamePath);
        return;
    }
    packed_.push_back({name, storage, bytes.size()});
}

bool ArchiveWriter::Finish() {
    if (archive_) {
        if (!SFileCloseArchive(archive_)) Fail("cannot finish", path_);
        archive_ = nullptr;
    }
    return ok_;
}

}  // namespace kq::demo
