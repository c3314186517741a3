/*
 * Prints a text table to standard output: all of it in aligned columns, one row, one column or a
 * single cell. RunTable reads the arguments, loads the file's bytes, refuses content that is not
 * text and builds a TextTable, which the printing then reads through CellText. Row numbers from
 * the user start at 0 after the header, while the table counts the header as row 0, so each lookup
 * by --row adds one. The column name and the row are checked before anything goes to standard
 * output, so a wrong one leaves it empty.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/text_table.h"
#include "cli/open_archive.h"
#include "cli/sprite_command_line.h"
#include "cli/quillet.h"
#include "platform/fault_text.h"
#include "viewers/file_formats.h"

namespace kq::cli {

namespace {

// A cell the table does not have becomes an empty text, so callers need no null test. The view
// points at the table's own text and lasts only as long as the table.
std::string_view CellText(const TextTable& table, int row, int column) {
    const char* cell = table.Cell(row, column);
    return cell ? std::string_view(cell) : std::string_view();
}

// The whole table with its columns padded to their widest cell.
void PrintAligned(const TextTable& table) {
    // The first pass finds the widest cell of each column, header included, and the second pass
    // prints. Widths are counted in bytes.
    std::vector<std::size_t> widths(table.columnCount, 0);
    for (int r = 0; r < table.rowCount; ++r)
        for (int c = 0; c < table.columnCount; ++c) widths[c] = std::max(widths[c], CellText(table, r, c).size());
    for (int r = 0; r < table.rowCount; ++r) {
        std::string line;
        for (int c = 0; c < table.columnCount; ++c) {
            std::string_view text = CellText(table, r, c);
            line += text;
            // Fills up to the column's width plus a gap of two: with a width of 5, "ab" gets 5 - 2
            // + 2 = 5 spaces and the next column starts at 7. The last column is not padded.
            if (c + 1 < table.columnCount) line.append(widths[c] - text.size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

int RunTable(const Arguments& args) {
    SourceArgs source;
    std::optional<int> row;
    std::optional<std::string> column;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--game" || args[i].starts_with("--game=")) {
            source.game = true;
            if (args[i].starts_with("--game=")) source.gameDir = std::string(args[i].substr(7));
            else if (i + 1 < args.size() && !args[i + 1].starts_with("-") && std::filesystem::is_directory(args[i + 1]))
                source.gameDir = std::string(args[++i]);
        } else if (args[i] == "--local") {
            source.local = true;
        } else if (args[i] == "--mod") {
            if (i + 1 == args.size()) return UsageError("table", "--mod needs a folder");
            source.modDir = std::string(args[++i]);
            // A mod folder implies --local.
            source.local = true;
        } else if (args[i] == "--row" || args[i] == "--column") {
            if (i + 1 == args.size()) return UsageError("table", std::string(args[i]) + " needs a value");
            std::string_view value = args[++i];
            // i already stands on the value, so the option's name is one place back.
            if (args[i - 1] == "--column") {
                column = std::string(value);
                continue;
            }
            int n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // from_chars stops at the first character it cannot use, so "12x" is caught by end, a
            // number too large for an int by ec, and "-1" by the sign test.
            if (ec != std::errc() || end != value.data() + value.size() || n < 0)
                return UsageError("table", "--row needs a row number from 0");
            row = n;
        } else if (args[i].starts_with("-")) {
            return UsageError("table", "unknown option " + std::string(args[i]));
        } else {
            source.names.push_back(args[i]);
        }
    }
    // With --game or --mod the place to search is known and one NAME is expected. Otherwise one
    // name is a FILE and two are an ARCHIVE and a NAME.
    const bool oneName = source.game || !source.modDir.empty();
    if (source.local && !oneName) return UsageError("table", "--local goes with --game or --mod");
    if (source.names.empty() || source.names.size() > (oneName ? 1u : 2u))
        return UsageError("table", "expected FILE, ARCHIVE NAME, --game [DIR] NAME or --mod DIR NAME");

    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadSprite("table", source, bytes, name); status != StatusOk) return status;
    // The format table's check, the desktop's too: a file holding NUL bytes
    // is of another kind.
    if (kq::Status accepted = AcceptAs(FileKind::Text, name, std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        !accepted) {
        // Only the wording changes; the kind of fault stays as AcceptAs gave it.
        Fault refusal = accepted.error();
        refusal.detail = "it holds NUL bytes";
        std::fprintf(stderr, "%s\n", CommandLineFaultLine("table", refusal).c_str());
        return ExitStatusFor(refusal);
    }
    MemBlock data = AllocBlock(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    TextTable table = TextTable::FromBytes(name, std::move(data), static_cast<std::uint32_t>(bytes.size()));
    // A table without data rows is reported but still printed, so its header can be seen.
    if (const auto empty = NoDataRowsFault(table))
        std::fprintf(stderr, "%s\n", CommandLineFaultLine("table", *empty).c_str());

    int columnIndex = -1;
    if (column) {
        columnIndex = table.FindColumn(*column);
        if (columnIndex < 0) {
            std::fprintf(stderr, "quillet table: no column named %s\n", column->c_str());
            return StatusFailed;
        }
    }
    // SelectRow returning 0 means the row does not exist. In a table of 11 rows the header leaves
    // 10, numbered 0 to 9. The std::max below keeps a table with no rows at all from being said to
    // have -1.
    if (row && table.SelectRow(*row) == 0) {
        std::fprintf(stderr, "quillet table: no row %d (the table has %d rows after its header)\n", *row,
                     std::max(table.rowCount - 1, 0));
        return StatusFailed;
    }
    if (row && column) {
        // The view is copied into a string because %s needs a terminating NUL, which a string_view
        // does not promise. --row 0 reads table row 1.
        std::printf("%s\n", std::string(CellText(table, *row + 1, columnIndex)).c_str());
    } else if (row) {
        // One line for each column: its header, a tab, then the row's value.
        for (int c = 0; c < table.columnCount; ++c)
            std::printf("%s\t%s\n", std::string(CellText(table, 0, c)).c_str(),
                        std::string(CellText(table, *row + 1, c)).c_str());
    } else if (column) {
        // Starts at 1 to leave the header out, so the output holds values only.
        for (int r = 1; r < table.rowCount; ++r)
            std::printf("%s\n", std::string(CellText(table, r, columnIndex)).c_str());
    } else {
        PrintAligned(table);
    }
    return std::fflush(stdout) == 0 ? StatusOk : StatusFailed;
}

}  // namespace kq::cli
