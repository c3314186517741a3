#pragma once
// Why a decode, read or write could not give what was asked: the one small
// error every format, reader and writer carries up by value. The sentence is
// made where the fault is shown (platform/fault_text.h), never where it
// arises, so format code stays free of message boxes.
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kq {

enum class FaultKind {
    NotFound,     // no file by that name in any source
    NotThisKind,  // the bytes are not a file of the expected format at all
    Unsupported,  // a file of the format in a form this program does not handle
    Damaged,      // counts, offsets or data that the bytes do not hold
    BadInput,     // a request that cannot be carried out as given (a bad name, option or value)
    Io,           // the operating system refused a read or write
};

// An error spoils what was asked for; a warning sits beside a result that is
// still given (a frame left out of an otherwise drawn sprite).
enum class FaultSeverity { Error, Warning };

// The program's fixed message the desktop shows for a fault, where it has
// one (its text, caption and icon are in platform/fault_text.cpp); Plain
// faults are shown as the sentence DescribeFault makes.
enum class FaultMessage {
    Plain,
    ArchiveFileCorrupt,        // "ARCHIVE\nNAME\nAppears to be corrupt!"
    ArchiveMethodUnsupported,  // "ARCHIVE\nNAME\nIs compressed with a method ...: DETAIL"
    ArchiveFileMemory,         // "new Failed opening MPQfile"
    ArchiveFileLeftOpen,       // "MPQ file left open!"
    Dt1NotFound,               // "DT1 File not found in MPQ!"
    Dt1Damaged,                // "Damaged DT1 file NAME: DETAIL; the rest is shown."
    Ds1DamagedLayersShown,     // "Damaged DS1 file NAME: DETAIL; the layers it holds are shown."
    Ds1DamagedNothingShown,    // "Damaged DS1 file NAME: DETAIL; no map is shown."
    CofNameLength,             // "COF name is not 7 characters !"
    StringTableDamaged,        // "The string table NAME is damaged: DETAIL."
    StringTableMismatch,       // "Mismatch size in string.tbl"
    CannotCreateFile,          // "Cannot Create File"
    SystemError,               // the system's text for the error (the detail), caption "Error"
    DccNotConverted,           // "The DCC file NAME is damaged and cannot be converted."
    BitmapNotCreated,          // the system's text, caption "Create DIB failed W x H x B" (the container)
    DrawnInPart,               // DescribeFault's sentence as a "Warning": everything drawn, some only in part
    PaletteFileUnfit,          // "NAME is DETAIL" ("Error", or "Notice" for a warning)
};

struct Fault {
    FaultKind kind = FaultKind::Damaged;
    std::string format = {};  // "DC6", "MPQ", ...; empty where no format applies
    std::string file = {};    // the file's name as the user gave or sees it
    std::string detail = {};  // "its frame table ends early", without a full stop
    FaultSeverity severity = FaultSeverity::Error;
    FaultMessage message = FaultMessage::Plain;
    std::string container = {};  // the archive holding the file, where there is one; a bitmap's size
};

// A reader's way to hand up faults that do not stop it (a copy damaged in one
// archive and found in the next); the caller says them.
using FaultList = std::vector<Fault>;

// A value or the fault that stopped it.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Fault fault) : state_(std::in_place_index<1>, std::move(fault)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Fault& error() const { return std::get<1>(state_); }
    Fault& error() { return std::get<1>(state_); }

private:
    std::variant<T, Fault> state_;
};

// Success with nothing to give, or the fault.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Fault fault) : fault_(std::move(fault)), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const Fault& error() const { return fault_; }
    Fault& error() { return fault_; }

private:
    Fault fault_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace kq
