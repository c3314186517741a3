#include "export/exporter.h"

namespace kq {

Status Exporter::Begin(const std::string& path, int, int, int, int, int, int, int) {
    return Fault{.kind = FaultKind::Unsupported, .file = path, .detail = "no writer takes this format"};
}
void Exporter::SetColor(int, int, int, int) {}
void Exporter::AddFrame(int, int, int, int, const DibBitmap&, int, int, int) {}
void Exporter::End() {}

}  // namespace kq
