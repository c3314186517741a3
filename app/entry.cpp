#include "app/entry.h"

#include <cstdio>
#include <cstring>

#include "app/game_data.h"
#include "app/shared_resources.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/stopwatch.h"
#include "platform/window_types.h"

namespace kq {

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Splits `line` in place into zero-terminated arguments; returns them in a
// MemAlloc'd array ending with null.
char** SplitCommandLine(char* line, std::size_t length) {
    auto** args = static_cast<char**>(MemAlloc((length / 2 + 2) * sizeof(char*)));
    if (!args) return nullptr;
    std::size_t count = 0;
    char* in = line;
    char* end = line + length;
    while (in < end) {
        while (in < end && IsSeparator(*in)) ++in;
        if (in == end) break;
        char* out = in;
        args[count++] = out;
        bool quoted = false;
        while (in < end && (quoted || !IsSeparator(*in))) {
            if (*in == '"') quoted = !quoted;
            else *out++ = *in;
            ++in;
        }
        if (in < end) ++in;
        *out = '\0';
    }
    args[count] = nullptr;
    return args;
}

}  // namespace

int ProgramEntry(std::string_view commandLine, WinMainFunction winMain) {
    ResetBytesOutstanding();
    auto* line = static_cast<char*>(MemAlloc(commandLine.size() + 1));
    char** args = nullptr;
    if (line) {
        std::memcpy(line, commandLine.data(), commandLine.size());
        line[commandLine.size()] = '\0';
        args = SplitCommandLine(line, commandLine.size());
    }
    Stopwatch(StopwatchStart);

    // The arguments have no effect; the first is passed on as the Win32
    // entry would.
    int result = winMain(args && args[0] ? std::string_view(args[0]) : std::string_view());

    MemFree(args);
    MemFree(line);
    if (std::int64_t leaked = BytesOutstanding(); leaked != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Memory leak: %lld bytes allocated", static_cast<long long>(leaked));
        ShowMessage(text, "Notice", MessageIcon::None, MessageButtons::Ok);
    }
    return result;
}

std::string StartArgument;

int WinMain(std::string_view firstArgument) {
    StartArgument = std::string(firstArgument);
    if (!OpenGameData()) {
        CloseGameData();
        return -1;
    }
    // The program has no module handle to pass, and every window is shown
    // in its normal state.
    const int result = RunApplication(nullptr, SW_SHOWNORMAL);
    CloseGameData();
    return result;
}

}  // namespace kq
