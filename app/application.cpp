#include "app/application.h"

#include "app/main_window.h"

#include "platform/window_manager.h"
#include "ui/paint_hooks.h"
#include "ui/window.h"

namespace kq {

const char* ApplicationName = nullptr;
Window* MainWindowObject = nullptr;
Application* ApplicationObject = nullptr;
ContinuousRenderHook LevelPreviewRender = nullptr;

namespace {

// Hands the window framework's paint notices to the application object.
class ApplicationPaintObserver final : public PaintObserver {
public:
    void BeforePaint(const Rect& update) override {
        if (ApplicationObject) ApplicationObject->BeforePaint(update);
    }
    void AfterPaint(const Rect& update) override {
        if (ApplicationObject) ApplicationObject->AfterPaint(update);
    }
};

ApplicationPaintObserver PaintForwarder;

// The main window of an application that makes no window of its own.
class QuitOnCloseWindow final : public Window {
public:
    explicit QuitOnCloseWindow(const char* title) : Window(nullptr, title, false) {}
    void OnClose() override { PostQuitMessage(0); }
};

}  // namespace

Application::Application(const char* name) {
    ApplicationName = name ? name : "Application";
    ApplicationObject = this;
    SetPaintObserver(&PaintForwarder);
}

Application::~Application() {
    if (ApplicationObject != this) return;
    ApplicationObject = nullptr;
    MainWindowObject = nullptr;
    SetPaintObserver(nullptr);
}

void Application::InitInstance() {
    // The icon, the arrow cursor and the black brush the program loaded here
    // were never read again; our window manager has none of them.
    CreateMainWindow();
    // Without a main window nothing could ever end the loop.
    if (!MainWindowObject || !MainWindowObject->Create()) PostQuitMessage(0);
}

void Application::CreateMainWindow() { MainWindowObject = new QuitOnCloseWindow(ApplicationName); }

MainApplication::MainApplication() : Application("Korvane Quillet") {}

void MainApplication::CreateMainWindow() {
    RegisterMainWindowResources();
    // Deleted by the destructor below, never by the loop.
    MainWindowObject = new MainWindow(ApplicationName);
}

MainApplication::~MainApplication() {
    if (ApplicationObject == this && MainWindowObject) {
        delete MainWindowObject;
        MainWindowObject = nullptr;
    }
}

int MainApplication::Run() {
    InitInstance();
    for (;;) {
        Msg msg;
        // A level preview that animates renders whenever nothing is waiting.
        while (LevelPreviewRender && LevelPreviewRender()) {
            if (PeekMessage(msg, false)) break;
        }
        if (!GetMessage(msg)) return static_cast<int>(msg.wParam);
        ProcessMessage(msg);
    }
}

void MainApplication::ProcessMessage(const Msg& msg) {
    if (msg.hwnd == 0) {
        if (msg.message == WM_COMMAND) {
            OnThreadCommand(msg.wParam, msg.lParam);
            return;
        }
        if (msg.message == DestroyObjectMessage && msg.lParam != 0) {
            delete reinterpret_cast<Window*>(msg.lParam);
            return;
        }
    }
    if (MainWindowObject && MainWindowObject->PreTranslateMessage(msg)) return;
    TranslateMessage(msg);
    DispatchMessage(msg);
}

}  // namespace kq
