// skin-view: shows the controls of a skin file as lum2wui paints them, in a window or
// in a PNG file, for skin designers checking their files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QImageWriter>

#include "command_line.h"
#include "lum2wui/include/lum2wui.h"
#include "scale_option.h"
#include "skin_load.h"
#include "skin_reload.h"
#include "skin_window.h"

namespace {

// Exit status 2, a wrong command line, comes from the command line helpers.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitPicturesMissing = 3;

constexpr const char* kDescription =
    "Shows every visible control of a skin file as lum2wui paints it, in one window,\n"
    "each at its control position (CTLX, CTLY).";

constexpr const char* kFooter =
    "Pictures are read from --runtime DIR, else from the skin file's folder. A nine-part\n"
    "control's mode: 0 all, 1 borders and corners, 2 the whole cell tiled. Escape\n"
    "closes the window, which shows the skin again whenever the skin file or one of\n"
    "its pictures changes on disk. With --png no window shows: the controls are drawn into OUT,\n"
    "the smallest picture from (0, 0) that holds them all, transparent elsewhere.\n"
    "--scale N draws at device pixel ratio N (1 to 4, such as 1.25 or 2), as on a\n"
    "screen of that ratio; OUT then holds N x N pixels for each pixel of the skin.\n"
    "It writes no file but OUT, and never changes the skin file.\n"
    "Exit status: 0 done, 1 failed (not a readable skin file, no visible control,\n"
    "more than 16384 pixels a side or Qt's image allocation limit, OUT not written),\n"
    "2 wrong command line, 3 done but some controls' pictures could not be read\n"
    "(one line each on standard error; those controls show empty).\n";

struct Options {
    std::string skin;
    std::string runtime;
    // Kept as a long for range checking; addNumber bounds it to 0..255, so the later cast to
    // unsigned char keeps its value.
    long state = 0;
    std::string png;
    std::string scale; // as given; empty: the screen's own ratio
};

// Writes one prefixed line on standard error and returns the failure status, so callers can return
// its result directly.
int failed(const std::string& problem) {
    std::fprintf(stderr, "skin-view: %s\n", problem.c_str());
    return kExitFailed;
}

// Qt ends the program when the platform it is started on cannot work; say why first.
bool hasDisplay() {
    // Any of these set to a non-empty value counts: QT_QPA_PLATFORM means a platform was chosen,
    // and the other two name a display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

int savePicture(skin_view::SkinWindow& window, const std::string& png) {
    QImageWriter writer(QString::fromStdString(png), "png");
    // The picture is rendered from the window without showing it, at the window's own device pixel
    // ratio.
    if (!writer.write(window.picture())) {
        return failed("cannot write '" + png + "': " + writer.errorString().toStdString());
    }
    return kExitDone;
}

int show(const Options& options, int argc, char** argv) {
    QApplication application(argc, argv);
    wuiInit();
    // Read after main has set QT_SCALE_FACTOR, so a --scale value is the ratio loadSkin judges
    // sizes by.
    const qreal ratio = application.devicePixelRatio();
    skin_view::LoadedSkin skin = skin_view::loadSkin(options.skin, options.runtime, ratio);
    if (!skin.problem.empty()) {
        return failed(skin.problem);
    }
    skin_view::reportProblems(skin);
    // Taken now, because in window mode `skin` is moved into the reloader and can no longer be
    // read.
    const bool picturesMissing = !skin.pictureProblems.empty();
    int result = kExitDone;
    {
        // Gone before the document closes: the library watches its control windows.
        skin_view::SkinWindow window(skin.file->handle(), skin.scene,
                                     static_cast<unsigned char>(options.state));
        window.setWindowTitle(QString::fromStdString(options.skin) + " - skin-view");
        if (!options.png.empty()) {
            result = savePicture(window, options.png);
        } else {
            // The reloader takes over the open document, so it stays open while the window paints
            // it, and keeps watching files until exec returns.
            const skin_view::SkinReload reload(options.skin, options.runtime, ratio, window,
                                               std::move(skin));
            window.show();
            application.exec();
        }
    }
    // Only after the window and the reloader have gone, per the comment above their block.
    wuiUnInit();
    // Missing pictures only turn success into 3: a PNG that failed to write still ends with 1, and
    // one written with two unreadable pictures ends with 3.
    return result == kExitDone && picturesMissing ? kExitPicturesMissing : result;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"", "skin-view"};
    tool_cli::describe(app, kDescription, kFooter);
    Options options;
    app.add_option("SKIN", options.skin, "the skin file")->required();
    app.add_option("--runtime", options.runtime,
                   "where picture names start (default: the skin file's folder)")
        ->type_name("DIR");
    tool_cli::addNumber(app, "--state", options.state, 0, 255,
                        "button state and nine-part mode of every paint (default: 0)");
    // Kept so "--png" given an empty value can be told apart from no --png at all.
    const CLI::Option* png =
        app.add_option("--png", options.png, "draw into this PNG file instead of showing a window")
            ->type_name("OUT");
    app.add_option_function<std::string>(
           "--scale",
           [&options](const std::string& text) {
               // Called only to validate: a ValidationError it throws is answered by the parser,
               // and the text is passed on to Qt unchanged.
               skin_view::scaleFactor(text);
               options.scale = text;
           },
           "device pixel ratio to draw at, 1 to 4 (default: the screen's)")
        ->type_name("N");
    // A code of 0 or more ends the program with that code; a negative one lets it go on.
    if (const int code = tool_cli::parseOrAnswer(app, argc, argv); code >= 0) {
        return code;
    }
    // A count above 0 with an empty name means the option was given an empty string, as in --png
    // "".
    if (png->count() > 0 && options.png.empty()) {
        return tool_cli::refuse(app, "--png needs a file name");
    }
    if (!options.scale.empty()) {
        // Qt takes a whole process's ratio from here when the application starts.
        qputenv("QT_SCALE_FACTOR", options.scale.c_str());
    }
    if (!options.png.empty()) {
        // Drawing into a picture needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!hasDisplay()) {
        // Checked before QApplication is made, since Qt would end the program with no reason given
        // in skin-view's own words.
        return failed("no display to show the window on (set DISPLAY, or draw with --png)");
    }
    return show(options, argc, argv);
}
