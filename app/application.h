#pragma once
// The application object: it creates the main window, watches every paint,
// and runs the message loop that offers each message to the main window
// before dispatching it and deletes the window objects that own themselves.
#include <cstdint>

#include "platform/memory.h"
#include "platform/rect.h"
#include "platform/window_types.h"

namespace kq {

class Window;
class Application;

// Process-wide: the application's name ("Application" when it was given
// none), its main window object (none until CreateMainWindow) and the
// application object itself, for the windows that paint.
extern const char* ApplicationName;
extern Window* MainWindowObject;
extern Application* ApplicationObject;

// Set while a level preview window is open: renders one frame of its
// animation and answers true, or answers false when it is not animating.
// The loop calls it whenever no message is waiting.
using ContinuousRenderHook = bool (*)();
extern ContinuousRenderHook LevelPreviewRender;

class Application : public Counted {
public:
    explicit Application(const char* name);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // 1.
    virtual ~Application();
    // 2. Creates the main window object and its window; without an object
    // (or a window) the loop is asked to quit with 0 at once.
    virtual void InitInstance();
    // 3. Nothing calls it.
    virtual void ReinitInstance() { InitInstance(); }
    // 4, 5. Around every paint of every window.
    virtual void BeforePaint(const Rect&) {}
    virtual void AfterPaint(const Rect&) {}
    // 6. Nothing calls it.
    virtual void UnusedHook() {}
    // 7. A plain top-level window titled with the application name whose
    // close request ends the loop.
    virtual void CreateMainWindow();
    // 8. Thread messages WM_COMMAND.
    virtual LResult OnThreadCommand(WParam, LParam) { return 0; }
};

class MainApplication : public Application {
public:
    MainApplication();
    // Deletes the main window object.
    ~MainApplication() override;

    // The program's main window (template 1638).
    void CreateMainWindow() override;

    // 9. The message loop; answers the quit code.
    virtual int Run();

    // What the loop does with one message taken from the queue.
    void ProcessMessage(const Msg& msg);
};

}  // namespace kq
