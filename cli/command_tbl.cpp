// quillet tbl: a string table as editable key/text lines, and back.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "archive/keyed_strings.h"
#include "cli/quillet.h"
#include "cli/sprite_command_line.h"
#include "platform/fault_text.h"
#include "platform/saved_file.h"
#include "viewers/file_formats.h"

namespace kq::cli {

namespace {

// Prints the fault and returns its exit status, so that callers can report and return in one
// statement.
int Report(const Fault& fault) {
    std::fprintf(stderr, "%s\n", CommandLineFaultLine("tbl", fault).c_str());
    return ExitStatusFor(fault);
}

// Written whole to standard output or through a copy renamed over OUT.
int WriteOut(const std::string& output, std::span<const std::uint8_t> bytes) {
    // An empty name means that no -o was given. Bytes go out unchanged, and an empty result skips
    // fwrite because its data pointer may be null.
    if (output.empty()) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
            return Report({FaultKind::Io, "", "standard output", "the write failed"});
        return StatusOk;
    }
    return SaveFileReplacing(output, bytes) ? StatusOk : StatusFailed;
}

// Reads a string table from a file, an archive or the game and writes it as text. The result is
// complete in memory before WriteOut is called, so a table that cannot be read leaves an existing
// OUT as it was.
int Dump(const Arguments& args) {
    SourceArgs source;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            if (i + 1 == args.size()) return UsageError("tbl", "-o needs a file name");
            output = std::string(args[++i]);
        } else if (args[i] == "--local") {
            source.local = true;
        } else if (args[i] == "--game" || args[i].starts_with("--game=")) {
            source.game = true;
            // A folder is taken only from the "--game=" form. After a bare --game the next
            // argument is read as a name.
            if (args[i].starts_with("--game=")) source.gameDir = std::string(args[i].substr(7));
        } else {
            source.names.push_back(args[i]);
        }
    }
    if (source.names.empty() || source.names.size() > 2) return UsageError("tbl", "expected FILE or ARCHIVE NAME");
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadSprite("tbl", source, bytes, name); status != StatusOk) return status;
    const std::span<const std::uint8_t> file(bytes.data(), bytes.size());
    // The format table's check, as the desktop makes it (the reader tells a
    // damaged table).
    if (kq::Status accepted = AcceptAs(FileKind::StringTable, name, file); !accepted) return Report(accepted.error());
    auto strings = ReadKeyedStrings(name, file);
    if (!strings) return Report(strings.error());
    const std::string text = FormatKeyedStrings(*strings);
    // The span only borrows the text's bytes, so text has to live until WriteOut returns.
    return WriteOut(output, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The way back from Dump: text lines are parsed, then built into a table. Both steps must succeed
// before OUT is written. Unlike Dump it insists on -o, so the binary table does not go to standard
// output.
int Build(const Arguments& args) {
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            if (i + 1 == args.size()) return UsageError("tbl", "-o needs a file name");
            output = std::string(args[++i]);
        } else if (input.empty()) {
            input = std::string(args[i]);
        } else {
            return UsageError("tbl", "build takes one IN.tsv");
        }
    }
    if (input.empty() || output.empty()) return UsageError("tbl", "expected IN.tsv -o OUT.tbl");
    // Binary mode keeps line ends as they are in the file, leaving them to the parser on every
    // platform.
    std::ifstream in(input, std::ios::binary);
    if (!in) return Report({FaultKind::NotFound, "", input, "it cannot be opened"});
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration. Two equal iterators, as for an empty file, give an empty text.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto strings = ParseKeyedStrings(input, text);
    if (!strings) return Report(strings.error());
    auto table = BuildStringTable(input, *strings);
    if (!table) return Report(table.error());
    return WriteOut(output, *table);
}

}  // namespace

int RunTbl(const Arguments& args) {
    if (args.empty()) return UsageError("tbl", "expected dump or build");
    // Drops the word dump or build, so both see only their own arguments. The empty check above
    // must come first, since begin() + 1 and args[0] need at least one argument.
    const Arguments rest(args.begin() + 1, args.end());
    if (args[0] == "dump") return Dump(rest);
    if (args[0] == "build") return Build(rest);
    return UsageError("tbl", "expected dump or build, not " + std::string(args[0]));
}

}  // namespace kq::cli
