#include "export/exporter.h"

namespace kq {

Status Exporter::Begin(const std::string& path, int, int, int, int, int, int, int) {
    return Fault{.kind = FaultKind::Unsupported, .file = path, .detail = "no writer takes this format"};
}
void Exporter::SetColor(int, int, int, int) {}
void Exporter::AddFrame(int, int, int, int, const DibBitmap&, int, int, int) {}
void Exporter::End() {}

FileBatchPart& Exporter::StartFiles() {
    // The part first: it hands what it holds to its batch as it goes.
    ownPart_.reset();
    if (own_) own_->Abandon();
    own_.reset();
    if (shared_) {
        current_ = shared_;
    } else {
        own_ = std::make_unique<FileBatch>();
        ownPart_ = std::make_unique<FileBatchPart>(*own_);
        current_ = ownPart_.get();
    }
    mark_ = current_->Mark();
    return *current_;
}

bool Exporter::FinishFiles() {
    // A shared batch's outcome is its owner's to report.
    if (ownPart_) ownPart_->HandOver();
    const bool finished = own_ ? own_->Finish() : true;
    ownPart_.reset();
    own_.reset();
    current_ = nullptr;
    return finished;
}

void Exporter::DropFiles() {
    if (current_) current_->DropSince(mark_);
    ownPart_.reset();
    if (own_) own_->Abandon();
    own_.reset();
    current_ = nullptr;
}

}  // namespace kq
