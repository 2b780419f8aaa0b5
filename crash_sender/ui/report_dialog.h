#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace crash_sender {
struct ReportInputs;
}

namespace crash_sender_ui {

// The text of the About entry of the dialog's context menu.
inline constexpr const char* kAboutEntryText = "关于 LumCrashSender(&A)...";

// The report dialog: apologises for the crash, takes the user's description and
// offers to send the report or to close without sending. It lays itself out as
// the Windows build's dialog did and paints a white band with a picture and the
// title on its top. It is shown, not run modally: sending hides it while the
// program goes on. GUI thread only.
class CLumCrashSenderDlg : public QDialog {
    Q_OBJECT

public:
    // `inputs` holds the accepted command line; it must outlive the dialog.
    explicit CLumCrashSenderDlg(const crash_sender::ReportInputs& inputs,
                                QWidget* parent = nullptr);

    // The description box's text, lines separated by "\n"; may be empty.
    QString description() const;

    // The close command (the close button, Escape, the title bar's close): deletes
    // the report file when the command line asked for it and nothing was sent,
    // hides the dialog and emits ended(). Once the report was sent it deletes
    // nothing: the report is the send session's (deleted after success, kept after
    // a failure). Runs once; later calls do nothing.
    void closeReport();

    void reject() override;

signals:
    // The send button was pressed: the dialog has hidden itself; description()
    // is the mail's text.
    void sendRequested();
    // The close command has run: the program ends.
    void ended();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send();
    void showAbout();

    const crash_sender::ReportInputs& m_inputs;
    QImage m_headerPicture;
    QImage m_sharpHeaderPicture; // twice the size, for dense screens; null if unusable
    QFont m_titleFont;
    QPlainTextEdit* m_description = nullptr;
    QPushButton* m_sendButton = nullptr;
    bool m_closed = false;
    bool m_sent = false; // the send button was pressed
};

} // namespace crash_sender_ui
