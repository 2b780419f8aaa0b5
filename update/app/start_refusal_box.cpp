/*
 * Turns a StartProblem into the Chinese text of a message box, with the folder inserted at %1; for
 * FolderNotEntered the English words are appended after a line break. showStartRefusal shows that
 * text in a modal box with one OK button and no icon. windowsReachAScreen tells main whether such
 * a box could be seen at all.
 */
#include "update/app/start_refusal_box.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace update_app {

QString startRefusalText(const StartProblem& problem) {
    const QString folder = QString::fromStdString(problem.folder);
    switch (problem.refusal) {
    case StartRefusal::ProgramPathUnknown:
        return QStringLiteral("无法得知自动更新程序所在的文件夹(/proc/self/exe 不可读),"
                              "程序无法启动。");
    case StartRefusal::SharedCopy:
        return QStringLiteral("文件夹 %1 中是游戏大厅套件共用的自动更新程序,游戏不能安装在这里。\n"
                              "请用 update-link 游戏文件夹 把自动更新程序链接到游戏的文件夹中,"
                              "再从那里启动。")
            .arg(folder);
    case StartRefusal::FolderNotEntered:
        return QStringLiteral("无法进入自动更新程序所在的文件夹 %1,程序无法启动。\n%2")
            .arg(folder, QString::fromStdString(problem.words));
    }
    // Reached only with a value outside the enum; it falls back to the English words.
    return QString::fromStdString(problem.words);
}

void showStartRefusal(const StartProblem& problem) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), startRefusalText(problem),
                    QMessageBox::Ok);
    // exec blocks until OK is pressed.
    box.exec();
}

bool windowsReachAScreen() {
    const QString platform = QGuiApplication::platformName();
    // The "offscreen" and "minimal" Qt platform plugins show nothing on a screen; any other
    // platform name is taken as one that does.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace update_app
