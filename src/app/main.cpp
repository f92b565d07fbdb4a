// The program's entry: one instance per user, then the resources, the language and the main
// window on Qt's event loop, until the tray menu's "exit" ends it, or the system asks it to end
// (SIGTERM, SIGINT), which takes the same way out.
//
//   orvex                        the configurator
//   orvex --tray                 the same, waiting in the notification area (a start with the desktop)
//   orvex --screenshot FILE.png  renders the main window as it shows after start-up and ends
//   orvex --help | --version     prints the usage or the version and ends

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Version.h"
#include "app/Autostart.h"
#include "app/Startup.h"
#include "app/StartupReport.h"
#include "platform/DataFolderLock.h"
#include "platform/ProgramPaths.h"
#include "platform/SingleInstance.h"
#include "platform/SteadyClock.h"
#include "platform/TerminationWatch.h"
#include "platform/Trace.h"
#include "platform/linux/QtEventLoop.h"
#include "storage/StoreTemporaries.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/Toolkit.h"
#include "toolkit/qt/ApplicationStyle.h"
#include "toolkit/qt/QtFrontEnd.h"
#include "ui/WindowMessages.h"

namespace {

using namespace orvex;

constexpr int kExitUsage = 2;
constexpr int kExitNoDisplay = 3;
constexpr int kExitScreenshotFailed = 4;

constexpr std::string_view kUsage =
    "usage: orvex [--tray]\n"
    "       orvex --screenshot FILE.png\n"
    "       orvex --help | --version\n"
    "  --tray                 start in the notification area without showing the window\n"
    "  --screenshot FILE.png  render the window as it shows after start-up into FILE.png and end\n";

struct Options {
    std::optional<std::filesystem::path> screenshot;
    bool inTray = false;
    bool help = false;
    bool version = false;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--screenshot" && index + 1 < argc) {
            options.screenshot = argv[++index];
        } else if (argument == app::kTrayOption) {
            options.inTray = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt cannot start without a display (it aborts); a screenshot needs none and renders offscreen.
bool PrepareDisplay(bool screenshot) {
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) {
        return true;
    }
    if (screenshot) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }
    std::cerr << "orvex: no display to show the window on (DISPLAY is not set).\n"
                 "Run it in a desktop session, set DISPLAY to a running X server, or start it under a\n"
                 "virtual one:  xvfb-run -a orvex   (scripts/run --xvfb does this)\n";
    return false;
}

void TraceCommandLineLength(int argc, char** argv) {
    std::size_t length = 0;
    for (int index = 0; index < argc; ++index) {
        length += std::strlen(argv[index]) + (index > 0 ? 1 : 0);
    }
    platform::Trace("ilen = " + std::to_string(length));
}

int Run(const Options& options, int argc, char** argv, platform::SingleInstance* instance) {
    QApplication application(argc, argv);
    const std::filesystem::path resources = platform::RunningProgramFolders().resources;
    toolkit::qt::ApplyApplicationStyle(application, resources);
    platform::QtEventLoop loop;
    toolkit::qt::QtFrontEnd screen;
    toolkit::Toolkit toolkit(loop, screen, toolkit::ResourceManager(resources));

    app::MainWindowEnvironment environment = app::SystemMainWindowEnvironment();
    // Held for the program's life: tools that change the stores refuse while it runs. Taken before
    // the window opens, so that its wait for a tool at work freezes no window.
    platform::SteadyClock clock;
    const platform::DataFolderLock dataLock = app::LockDataFolder(environment, clock);
    if (dataLock.IsHeld()) {
        // With the lock nobody else saves the stores: temporaries there are from a killed run.
        storage::RemoveStoreTemporaries(environment.dataDirectory);
    } else {
        platform::Trace("the data folder lock is not held: " + environment.dataDirectory.string());
    }
    if (instance != nullptr && !app::MayRunAlone(*instance, dataLock, environment.dataDirectory, std::cerr)) {
        return app::kExitAnotherInstance;
    }
    std::unique_ptr<app::CMainWnd> window = app::OpenMainWindow(toolkit, std::move(environment));
    // Lives until the window has ended and its saves are written: a later request changes nothing.
    const platform::TerminationWatch termination(window->Handle(), ui::kEndRequestMessage);
    if (options.inTray) {
        window->StartInNotificationArea();
    }

    if (options.screenshot) {
        screen.Flush();
        QApplication::processEvents();
        if (!screen.SaveScreenshot(*window, *options.screenshot)) {
            std::cerr << "orvex: cannot write the screenshot " << options.screenshot->string() << '\n';
            return kExitScreenshotFailed;
        }
        return 0;
    }

    std::optional<app::FirstFrameReport> firstFrame;
    if (QWidget* widget = screen.WidgetOf(*window); widget != nullptr && IsSet("ORVEX_REPORT_FIRST_FRAME")) {
        firstFrame.emplace(*widget);
    }
    instance->Listen(loop, window->InstanceRequests());
    const int exitCode = loop.Run();
    window.reset();
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    if (options->help) {
        std::cout << kUsage;
        return 0;
    }
    if (options->version) {
        std::cout << "orvex " << kVersion << '\n';
        return 0;
    }
    std::unique_ptr<platform::SingleInstance> instance;
    if (!options->screenshot) {
        instance = platform::SingleInstance::Acquire();
        if (const std::optional<int> exitCode =
                app::HandOverToRunningInstance(*instance, app::kInstanceAnswerTimeout, std::cerr)) {
            return *exitCode;
        }
    }
    TraceCommandLineLength(argc, argv);
    if (!PrepareDisplay(options->screenshot.has_value())) {
        return kExitNoDisplay;
    }
    return Run(*options, argc, argv, instance.get());
}
