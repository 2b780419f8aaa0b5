// Update's start-up on the offscreen platform: the socket-support refusal (its
// message box alone, no window), the window run until it closes, Update's
// directory, and the program's identity.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "config_store/config_store.h"
#include "platform/testing/test_files.h"
#include "update/app/application_identity.h"
#include "update/app/application_version.h"
#include "update/app/program_directory.h"
#include "update/app/start_refusal_box.h"
#include "update/app/update_app.h"
#include "update/app/update_dialog_runner.h"
#include "update/engine/base/process_state.h"
#include "update/engine/link/socket_library.h"
#include "update/engine/testing/http_test_servers.h"
#include "update/ui/skin_bitmaps.h"
#include "update/ui/update_dialog.h"

namespace {

namespace fs = std::filesystem;

class FixedSocketLibrary : public update::SocketLibrary {
public:
    explicit FixedSocketLibrary(bool works)
        : m_works(works) {}
    bool start() override {
        ++starts;
        return m_works;
    }
    int starts = 0;

private:
    bool m_works;
};

// What a modal box showed, read while it was up.
struct SeenBox {
    QString text;
    QString title;
    QMessageBox::StandardButtons buttons;
    int visibleTopLevels = 0;
};

int visibleTopLevelCount() {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->isVisible() ? 1 : 0;
    }
    return count;
}

// Answers the first message box that comes up with OK, from the event loop it
// runs, and records what it showed.
class BoxAnswerer {
public:
    BoxAnswerer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_seen) {
                return;
            }
            m_seen = SeenBox{box->text(), box->windowTitle(), box->standardButtons(),
                             visibleTopLevelCount()};
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start(20);
    }
    const std::optional<SeenBox>& seen() const { return m_seen; }

private:
    QTimer m_poll;
    std::optional<SeenBox> m_seen;
};

TEST(CUpDateAppTest, WithoutSocketSupportOnlyItsMessageShowsAndNoWindow) {
    FixedSocketLibrary sockets(false);
    int windowsRun = 0;
    update_app::CUpDateApp app(sockets, [&windowsRun] { ++windowsRun; });
    BoxAnswerer answerer;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(sockets.starts, 1);
    EXPECT_EQ(windowsRun, 0);
    EXPECT_EQ(app.exitCode(), 1);
    ASSERT_TRUE(answerer.seen());
    EXPECT_EQ(answerer.seen()->text.toStdString(), "Windows 套接字初始化失败。");
    EXPECT_EQ(answerer.seen()->buttons, QMessageBox::Ok);
    EXPECT_EQ(answerer.seen()->title, QApplication::applicationName());
    EXPECT_EQ(answerer.seen()->visibleTopLevels, 1) << "the box alone";
    EXPECT_EQ(visibleTopLevelCount(), 0);
}

TEST(CUpDateAppTest, WithSocketSupportTheWindowRunsUntilItClosesAndNothingElseShows) {
    FixedSocketLibrary sockets(true);
    int windowsRun = 0;
    int shownMeanwhile = -1;
    update_app::CUpDateApp app(sockets, [&] {
        ++windowsRun;
        shownMeanwhile = visibleTopLevelCount();
    });
    BoxAnswerer answerer;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(sockets.starts, 1);
    EXPECT_EQ(windowsRun, 1);
    EXPECT_EQ(shownMeanwhile, 0) << "no message box before the window";
    EXPECT_FALSE(answerer.seen());
    EXPECT_EQ(app.exitCode(), 0);
}

// The program's own window, with no lobby client listening: Update's dialog,
// modal, at its size before any task, and start-up ends once it has closed.
TEST(CUpDateAppTest, TheProgramsWindowIsUpdatesDialogAndStartUpEndsWhenItCloses) {
    platform::testing::ScratchDirectory folder;
    const CfgHandle config = cfgOpenFile((folder.path() / "lumgame.lcf").c_str(), "");
    ASSERT_GE(config, 16u);
    cfgSetValue(config, "GameSet", "UpdateSetPort", update::test_servers::unusedLoopbackPort());
    ASSERT_TRUE(cfgClose(config));
    const fs::path started = fs::current_path();
    fs::current_path(folder.path()); // the dialog reads lumgame.lcf here

    FixedSocketLibrary sockets(true);
    update_app::CUpDateApp app(sockets, update_app::runUpdateDialog);
    std::optional<QSize> shownSize;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<update_ui::CUpDateDlg*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && !shownSize) {
            shownSize = dialog->size();
            dialog->close();
        }
    });
    poll.start(20);
    EXPECT_FALSE(app.InitInstance());
    fs::current_path(started);

    ASSERT_TRUE(shownSize);
    EXPECT_EQ(*shownSize, QSize(437, 158));
    EXPECT_EQ(app.exitCode(), 0);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(dynamic_cast<update_ui::CUpDateDlg*>(widget), nullptr) << "the window is gone";
    }
}

// A refusal at start-up reaches a desktop user as a box, in words that name the
// folder and what to do; the offscreen platform shows nobody anything.
TEST(StartRefusalTest, EachRefusalShowsItsReasonInANoticeBox) {
    struct Case {
        update_app::StartProblem problem;
        std::vector<QString> says;
    };
    const Case cases[] = {
        {{update_app::StartRefusal::ProgramPathUnknown, "", "path unknown"},
         {QStringLiteral("/proc/self/exe")}},
        {{update_app::StartRefusal::SharedCopy, "/usr/lib/lobby-suite", "shared"},
         {QStringLiteral("/usr/lib/lobby-suite"), QStringLiteral("update-link")}},
        {{update_app::StartRefusal::FolderNotEntered, "/games/一号", "Permission denied"},
         {QStringLiteral("/games/一号"), QStringLiteral("Permission denied")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem.words);
        BoxAnswerer answerer;
        update_app::showStartRefusal(c.problem);
        ASSERT_TRUE(answerer.seen());
        EXPECT_EQ(answerer.seen()->title, QStringLiteral("提示"));
        EXPECT_EQ(answerer.seen()->buttons, QMessageBox::Ok);
        EXPECT_EQ(answerer.seen()->visibleTopLevels, 1) << "the box alone";
        for (const QString& part : c.says) {
            EXPECT_TRUE(answerer.seen()->text.contains(part))
                << answerer.seen()->text.toStdString();
        }
    }
    EXPECT_FALSE(update_app::windowsReachAScreen()) << "the suite runs offscreen";
}

TEST(ProgramDirectoryTest, TheExecutablesFolderBecomesUpdatesDirectoryAndTheCurrentOne) {
    const fs::path started = fs::current_path();
    platform::testing::ScratchDirectory elsewhere;
    fs::current_path(elsewhere.path());
    const auto problem = update_app::enterProgramDirectory();
    const fs::path entered = fs::current_path();
    fs::current_path(started);
    ASSERT_FALSE(problem) << problem->words;
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(entered, program);
    EXPECT_EQ(update::appPath(), program.string() + "/");
}

TEST(ApplicationIdentityTest, NameVersionAndIconWithoutADisplayName) {
    update_app::applyApplicationIdentity();
    // The executable's base name, as a renamed copy's would be its new name.
    EXPECT_EQ(QApplication::applicationName().toStdString(),
              fs::read_symlink("/proc/self/exe").filename().string());
    EXPECT_EQ(QApplication::applicationVersion().toStdString(), "1.0.0.6");
    // Regression: a display name of its own ("自动更新程序") was appended by Qt to
    // every window title on X11. Without one, Qt falls back to the name.
    EXPECT_EQ(QApplication::applicationDisplayName(), QApplication::applicationName());
    const QImage expected = update_ui::loadSkinBitmap(128);
    ASSERT_FALSE(expected.isNull());
    const QImage icon = QApplication::windowIcon()
                            .pixmap(expected.size())
                            .toImage()
                            .convertToFormat(expected.format());
    EXPECT_EQ(icon, expected);
}

// The desktop entry beside the program carries what the program says of itself.
TEST(ApplicationIdentityTest, TheDesktopEntryAgreesWithTheProgram) {
    const std::string entry = platform::testing::readFile(UPDATE_DESKTOP_ENTRY);
    ASSERT_FALSE(entry.empty()) << UPDATE_DESKTOP_ENTRY;
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    const std::vector<std::string> lines{
        "Type=Application", "Exec=UpDate", std::string("Name=") + update_app::kProductName,
        std::string("X-UpDate-Version=") + update_app::kApplicationVersion};
    for (const std::string& line : lines) {
        EXPECT_NE(entry.find("\n" + line + "\n"), std::string::npos) << line;
    }
}

} // namespace
