// Fuzz target for the archive reader: the bytes are opened as an archive,
// the names its list file gives (and a few fixed ones) are looked up, and
// every file found is read whole in two pieces. Besides what the sanitizers
// catch, a file that opens must hand out exactly its size, and opening one
// must never allocate more than the archive's bytes can justify.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/list_file.h"
#include "archive/mpq_reader.h"
#include "platform/headless/recording_message_box.h"
#include "platform/memory.h"

namespace {

[[noreturn]] void Fail(const char* what, std::uint64_t number) {
    std::fprintf(stderr, "mpq fuzz target: %s (%llu)\n", what, static_cast<unsigned long long>(number));
    std::abort();
}

// The input lives in one memory file, rewritten for every input; the reader
// opens it by its /proc path as it would open an archive on disk.
const std::string& ArchivePath(const std::uint8_t* data, std::size_t size) {
    static const int descriptor = memfd_create("fuzz.mpq", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0 ||
        (size != 0 && pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size)))
        Fail("cannot write the memory file", 0);
    return path;
}

// A sector buffer, the tables and a decoder's state; the rest must be the
// file, which a sectored block can describe at most 1024 bytes a byte.
std::int64_t AllowedPeak(std::size_t size) { return 1024 * static_cast<std::int64_t>(size) + (1 << 20); }

void ReadWhole(kq::ArchiveHandle archive, const std::string& name, std::size_t inputSize,
               std::vector<std::string>* names) {
    kq::ResetPeakBytesOutstanding();
    const std::int64_t before = kq::BytesOutstanding();
    kq::MpqFile file = kq::NoHandle;
    const int opened = kq::OpenArchiveFile(archive, name, 0, &file);
    if (kq::PeakBytesOutstanding() - before > AllowedPeak(inputSize))
        Fail("opening a file allocated more than the archive justifies", kq::PeakBytesOutstanding() - before);
    if (!opened) return;
    const std::uint32_t size = kq::GetArchiveFileSize(file, 0);
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t first = 0, second = 0, after = 1;
    kq::ReadArchiveFile(file, bytes.data(), size / 2, &first, 0);
    kq::ReadArchiveFile(file, bytes.data() + first, size, &second, 0);
    kq::ReadArchiveFile(file, bytes.data(), size, &after, 0);
    if (first != size / 2 || first + second != size || after != 0) Fail("a read handed out the wrong count", size);
    if (kq::CloseArchiveFile(file) != 1) Fail("an open file could not be closed", 0);
    if (names) {
        kq::ListFileRules rules;
        rules.acceptUnterminatedLastLine = true;
        *names = kq::SplitListFile(bytes, rules);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kq::ScopedRecordingMessageBoxes boxes;
    kq::ArchiveHandle archive = kq::NoHandle;
    if (!kq::OpenArchive(ArchivePath(data, size), 0, 0, &archive)) {
        if (archive != kq::NoHandle) Fail("a failed open gave a handle", 0);
        return 0;
    }
    std::vector<std::string> names;
    ReadWhole(archive, "(listfile)", size, &names);
    if (names.size() > 64) names.resize(64);
    for (const char* fixed : {"a", "data\\global\\x.txt", "(attributes)"}) names.emplace_back(fixed);
    for (const std::string& name : names) {
        kq::ArchiveHasFile(archive, name);
        ReadWhole(archive, name, size, nullptr);
    }
    // A file left open is closed with its archive.
    kq::MpqFile left = kq::NoHandle;
    kq::OpenArchiveFile(archive, names.front(), 0, &left);
    if (kq::CloseArchive(archive) == 0) Fail("the archive could not be closed", 0);
    return 0;
}
