/*
 * Turns a fault into text along two separate fields. The kind picks the wording of a full sentence
 * or of a shorter phrase, while the message picks a fixed desktop box; where there is no fixed
 * text, the box falls back on the full sentence. The command line builds on the shorter phrase
 * because it puts the file name in front itself. No state is kept between calls, so the order of
 * calls does not matter.
 */
#include "platform/fault_text.h"

#include <cstdarg>
#include <cstdio>

namespace kq {

namespace {

// Adds the closing full stop itself, so a detail that already ends in one would show two. An empty
// detail leaves out the colon as well: "X is damaged" becomes "X is damaged."
std::string WithReason(std::string sentence, const std::string& detail) {
    if (!detail.empty()) sentence += ": " + detail;
    return sentence + ".";
}

}  // namespace

std::string DescribeFault(const Fault& fault) {
    const std::string name = fault.file.empty() ? std::string("(in memory)") : fault.file;
    // The trailing space travels with the format, so an empty one gives "The file NAME" without a
    // double space.
    const std::string format = fault.format.empty() ? std::string() : fault.format + " ";
    switch (fault.kind) {
        case FaultKind::NotFound:
            // "NAME was not found in ARCHIVE.": the detail says where it was looked for.
            return name + " was not found" + (fault.detail.empty() ? std::string() : " " + fault.detail) + ".";
        case FaultKind::NotThisKind:
            // Here the space leads instead: "is not a DC6 file", or "is not a known file" when no
            // format is set.
            return WithReason(name + " is not a" + (fault.format.empty() ? std::string(" known") : " " + fault.format) +
                                  " file",
                              fault.detail);
        case FaultKind::Unsupported:
            return WithReason("The " + format + "file " + name + " cannot be shown", fault.detail);
        case FaultKind::Damaged:
            return WithReason("The " + format + "file " + name + " is damaged", fault.detail);
        case FaultKind::BadInput:
            return WithReason(name, fault.detail);
        case FaultKind::Io:
            return WithReason(name + " cannot be read or written", fault.detail);
    }
    // Reached only by a kind outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new kind is left out.
    return WithReason(name, fault.detail);
}

std::string DescribeFaultBriefly(const Fault& fault) {
    const std::string format = fault.format.empty() ? std::string() : fault.format + " ";
    std::string brief;
    switch (fault.kind) {
        case FaultKind::NotFound:
            // "not found in ARCHIVE"; any other detail is a reason.
            if (fault.detail.empty()) return "not found";
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. "in ARCHIVE" reads on as "not found in ARCHIVE", while "the name is
            // empty" becomes "not found: the name is empty".
            return fault.detail.rfind("in ", 0) == 0 ? "not found " + fault.detail : "not found: " + fault.detail;
        case FaultKind::NotThisKind: brief = "not a " + (fault.format.empty() ? std::string("known") : fault.format) + " file"; break;
        case FaultKind::Unsupported: brief = format + "file cannot be shown"; break;
        case FaultKind::Damaged: brief = "damaged " + format + "file"; break;
        // Left empty so that the detail is returned alone after the switch; if that is empty too,
        // so is the result.
        case FaultKind::BadInput: brief.clear(); break;
        case FaultKind::Io:
            // The detail says which it was ("it cannot be created: ...").
            return fault.detail.empty() ? std::string("cannot be read or written") : fault.detail;
    }
    if (brief.empty()) return fault.detail;
    return fault.detail.empty() ? brief : brief + ": " + fault.detail;
}

// A damaged DC6 file a.dc6 under the command "show" gives "quillet show: a.dc6: damaged DC6 file:
// REASON". Without a file name that part is dropped, not replaced by "(in memory)". No line break
// is added.
std::string CommandLineFaultLine(const std::string& command, const Fault& fault) {
    std::string line = "quillet " + command + ": ";
    if (fault.severity == FaultSeverity::Warning) line += "warning: ";
    if (!fault.file.empty()) line += fault.file + ": ";
    return line + DescribeFaultBriefly(fault);
}

int ExitStatusFor(const Fault& fault) {
    // Tested before the kind, so a warning about a missing file gives 0, not 1.
    if (fault.severity == FaultSeverity::Warning) return 0;
    return fault.kind == FaultKind::NotFound ? 1 : 2;
}

FaultBox DesktopMessageFor(const Fault& fault) {
    switch (fault.message) {
        case FaultMessage::Plain:
            break;
        case FaultMessage::ArchiveFileCorrupt:
            return {fault.container + "\n" + fault.file + "\nAppears to be corrupt!", "Notice", MessageIcon::Warning};
        case FaultMessage::ArchiveMethodUnsupported:
            return {fault.container + "\n" + fault.file +
                        "\nIs compressed with a method this program cannot read: " + fault.detail,
                    "Notice", MessageIcon::Warning};
        case FaultMessage::ArchiveFileMemory:
            return {"new Failed opening MPQfile", "Error", MessageIcon::None};
        case FaultMessage::ArchiveFileLeftOpen:
            return {"MPQ file left open!", "~MPQArchive()", MessageIcon::None};
        case FaultMessage::Dt1NotFound:
            return {"DT1 File not found in MPQ!", "Error", MessageIcon::None};
        case FaultMessage::Dt1Damaged:
            return {"Damaged DT1 file " + fault.file + ": " + fault.detail + "; the rest is shown.", "Error",
                    MessageIcon::None};
        case FaultMessage::Ds1DamagedLayersShown:
            return {"Damaged DS1 file " + fault.file + ": " + fault.detail + "; the layers it holds are shown.", "Error",
                    MessageIcon::None};
        case FaultMessage::CofNameLength:
            return {"COF name is not 7 characters !", "Notice", MessageIcon::None};
        case FaultMessage::StringTableDamaged:
            return {"The string table " + fault.file + " is damaged: " + fault.detail + ".", "Notice",
                    MessageIcon::None};
        case FaultMessage::StringTableMismatch:
            return {"Mismatch size in string.tbl", "Notice", MessageIcon::None};
        case FaultMessage::CannotCreateFile:
            return {"Cannot Create File", "Error", MessageIcon::None};
        case FaultMessage::SystemError:
            return {fault.detail, "Error", MessageIcon::Information};
        case FaultMessage::DccNotConverted:
            return {"The DCC file " + fault.file + " is damaged and cannot be converted.", "Export to dc6",
                    MessageIcon::None};
        case FaultMessage::BitmapNotCreated: {
            // The detail ends in the system's text.
            const std::size_t reason = fault.detail.rfind(": ");
            // The last ": " counts, so "a: b: c" shows "c"; the 2 skips the colon and the space. A
            // detail without that separator is shown whole.
            return {reason == std::string::npos ? fault.detail : fault.detail.substr(reason + 2),
                    "Create DIB failed " + fault.container, MessageIcon::Information};
        }
        case FaultMessage::DrawnInPart:
            return {DescribeFault(fault), "Warning", MessageIcon::Warning};
        case FaultMessage::Ds1DamagedNothingShown:
            return {"Damaged DS1 file " + fault.file + ": " + fault.detail + "; no map is shown.", "Error",
                    MessageIcon::None};
        case FaultMessage::PaletteFileUnfit:
            // The only message whose box depends on the severity.
            if (fault.severity == FaultSeverity::Warning)
                return {fault.file + " is " + fault.detail, "Notice", MessageIcon::Warning};
            return {fault.file + " is " + fault.detail, "Error", MessageIcon::Error};
    }
    return {DescribeFault(fault), "Error", MessageIcon::Error};
}

std::string FaultDetail(const char* format, ...) {
    // Holds 511 characters and the terminator; vsnprintf cuts off longer text.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace kq
