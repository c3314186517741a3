#pragma once
// Why a picture file (PCX, BMP) cannot be shown in full: the one small error
// the picture readers carry up; the message is made where it is shown.
#include <string>

namespace kq {

enum class PictureFault {
    None,
    NotThisKind,  // the bytes are not a file of the reader's format at all
    Unsupported,  // a file of the format in a form the reader does not draw
    Damaged,      // counts, offsets or data that the bytes do not hold
};

struct PictureProblem {
    PictureFault fault = PictureFault::None;
    std::string reason;  // "its pixels are 4 bits deep", without a full stop

    explicit operator bool() const { return fault != PictureFault::None; }
};

// A reason from a printf format, for the readers' messages.
[[gnu::format(printf, 2, 3)]] PictureProblem MakeProblem(PictureFault fault, const char* format, ...);

// The sentence shown for a problem: "NAME is not a PCX file.", "The PCX file
// NAME is damaged: REASON.", "The PCX file NAME cannot be shown: REASON."
std::string DescribePictureProblem(const PictureProblem& problem, const std::string& kind, const std::string& name);

// Reports the problem as an "Error" box, when there is one.
void ReportPictureProblem(const PictureProblem& problem, const std::string& kind, const std::string& name);

}  // namespace kq
