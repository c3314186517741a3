/*
 * Default Exporter bodies; the 0 from Begin makes ExportFrames stop before sending colours or
 * frames.
 */
#include "export/exporter.h"

namespace kq {

int Exporter::Begin(const std::string&, int, int, int, int, int, int, int) { return 0; }
void Exporter::SetColor(int, int, int, int) {}
void Exporter::AddFrame(int, int, int, int, const DibBitmap&, int, int, int) {}
void Exporter::End() {}

}  // namespace kq
