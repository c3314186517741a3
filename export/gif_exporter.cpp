/*
 * Writes one animated GIF per export by pairing a GifEncoder, which gathers the bytes in memory,
 * with one file opened in the batch that the Exporter base manages. Begin picks the name, opens
 * the file and creates the encoder last; SetColor, AddFrame and End do nothing while there is no
 * encoder. End appends the gathered bytes in one go, then either finishes the batch's files or
 * drops them. Failures are recorded through MarkFailed, which keeps the first fault.
 */
#include "export/gif_exporter.h"

#include <cerrno>

#include "export/export_files.h"
#include "platform/message_box.h"
#include "platform/notices.h"
#include "sprites/dib_bitmap.h"

namespace kq {

std::string GifFileName(const std::string& path, int direction) { return ExportFolder(path, "_gif", direction) + ".gif"; }

Status GifExporter::Begin(const std::string& path, int width, int height, int colors, int bitsPerColor, int background,
                       int, int direction) {
    fileName_ = GifFileName(path, direction);
    // A folder that cannot be made is the reason, not the missing folder.
    const std::string folder = fileName_.substr(0, fileName_.rfind('/'));
    FileBatchPart& files = StartFiles();
    if (!files.MakeFolders(folder)) {
        // Copied before DropFiles, whose own file work may change errno.
        const int error = errno;
        DropFiles();
        ShowMessage(SystemErrorText(error), "Error", MessageIcon::Information);
        Fault fault{FaultKind::Io, "", fileName_, "its folder " + folder + " cannot be created: " + SystemErrorText(error)};
        MarkFailed(fault);
        return fault;
    }
    file_ = files.Open(fileName_);
    if (!file_) {
        const int error = errno;
        DropFiles();
        ShowMessage(SystemErrorText(error), "Error", MessageIcon::Information);
        Fault fault{FaultKind::Io, "", fileName_, "it cannot be created: " + SystemErrorText(error)};
        MarkFailed(fault);
        return fault;
    }
    encoder_.emplace(width, height, colors, bitsPerColor, background);
    return {};
}

void GifExporter::SetColor(int index, int red, int green, int blue) {
    if (encoder_) encoder_->SetColor(index, red, green, blue);
}

void GifExporter::AddFrame(int x, int y, int width, int height, const DibBitmap& picture, int, int transparent,
                           int delay) {
    if (!encoder_) return;
    // An invalid picture is passed as 0 x 0, for which GifPixels::At returns 0 without touching
    // the bits.
    const GifPixels pixels{picture.Bits(), picture.Valid() ? picture.Width() : 0, picture.Valid() ? picture.Height() : 0,
                           picture.Stride()};
    encoder_->WriteImage(x, y, width, height, pixels, transparent, delay);
}

void GifExporter::End() {
    if (!encoder_) return;
    encoder_->Close();
    FileBatchPart& files = Files();
    // The chain stops at the first step that fails, so the errno read next belongs to that step.
    bool written = file_ && files.Append(*file_, encoder_->Bytes()) && files.Close(*file_);
    int error = errno;
    if (!written) {
        DropFiles();
    } else if (!FinishFiles()) {
        written = false;
        error = errno;
    }
    if (!written) {
        ReportLastError(error);
        MarkFailed(Fault{FaultKind::Io, "", fileName_, SystemErrorText(error)});
    }
    file_.reset();
    encoder_.reset();
}

}  // namespace kq
