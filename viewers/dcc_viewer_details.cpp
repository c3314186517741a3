// The DCC viewer's detail list: the sizes of the selected direction's bit
// streams and, folded into 32 bits, what each stream holds, as the decoder
// places and reads them.
#include "platform/window_manager.h"
#include "viewers/dcc_viewer.h"
#include "viewers/format_text.h"
#include "viewers/view_state.h"

namespace kq {

void DccViewer::UpdateDetailList() {
    ListResetContent(MainControl(DetailListId));
    const int fd = FileDirectionOfDisplay(ListGetCurSel(MainControl(DirectionListId)));
    if (fd < 0) return;
    const std::vector<DccStreamSummary> streams = resource->StreamSummaries(fd);
    for (const DccStreamSummary& s : streams)
        AddDetailLine(FormatText("%sBitstreamSize = %d", s.name, static_cast<int>(s.size)));
    for (const DccStreamSummary& s : streams)
        AddDetailLine(FormatText("%sBitstream = %d", s.name, static_cast<int>(s.folded)));
}

}  // namespace kq
