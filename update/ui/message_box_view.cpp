/*
 * Shows engine messages as QMessageBoxes parented to the owner window and reports each answer
 * through the callback given with it. m_open keeps every box shown, oldest first, together with
 * its finished connection. A box's finished signal removes its entry before the callback runs,
 * while closeMessageBoxes disconnects and drops all entries, so no callback follows. m_ownerInput
 * holds the owner back while any tracked box still exists.
 */
#include "update/ui/message_box_view.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QString>

#include "update/ui/cascade_position.h"

namespace update_ui {
namespace {

QMessageBox::Icon boxIcon(update::MessageIcon icon) {
    switch (icon) {
    case update::MessageIcon::None:
        return QMessageBox::NoIcon;
    case update::MessageIcon::Error:
        return QMessageBox::Critical;
    case update::MessageIcon::Information:
        return QMessageBox::Information;
    }
    // Reached only for a value outside the enum's named cases.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(update::MessageButtons buttons) {
    switch (buttons) {
    case update::MessageButtons::Ok:
        return QMessageBox::Ok;
    case update::MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

update::MessageAnswer answerOf(QMessageBox::StandardButton button, const update::Message& message) {
    switch (button) {
    case QMessageBox::Ok:
        return update::MessageAnswer::Ok;
    case QMessageBox::Yes:
        return update::MessageAnswer::Yes;
    case QMessageBox::No:
        return update::MessageAnswer::No;
    case QMessageBox::Cancel:
        return update::MessageAnswer::Cancel;
    // Any other button, such as NoButton when the box closes with no button clicked, gives the
    // message's default answer.
    default:
        return update::defaultAnswer(message);
    }
}

} // namespace

QtMessageBoxView::QtMessageBoxView(QWidget& owner)
    : m_owner(owner)
    , m_ownerInput(owner, [this] {
        return std::any_of(m_open.begin(), m_open.end(),
                           [](const OpenBox& entry) { return !entry.box.isNull(); });
    }) {}

QtMessageBoxView::~QtMessageBoxView() {
    closeMessageBoxes();
}

void QtMessageBoxView::showMessageBox(const update::Message& message,
                                      std::function<void(update::MessageAnswer)> answered) {
    const QString caption = message.caption.empty() ? QGuiApplication::applicationName()
                                                    : QString::fromStdString(message.caption);
    auto* box =
        new QMessageBox(boxIcon(message.icon), caption, QString::fromStdString(message.text),
                        boxButtons(message.buttons), &m_owner);
    // The box deletes itself once closed, and its QPointer entry in m_open then reads null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (message.buttons == update::MessageButtons::YesNoCancel) {
        box->setDefaultButton(QMessageBox::No);
    }
    const auto finished =
        QObject::connect(box, &QMessageBox::finished, box,
                         [this, box, message, answered = std::move(answered)](int) {
                             const auto answer =
                                 answerOf(box->standardButton(box->clickedButton()), message);
                             forget(box);
                             answered(answer);
                         });
    // Taken before the push, so it holds only the older boxes.
    const std::vector<QMessageBox*> before = openBoxes();
    m_open.push_back({box, finished});
    // Not modal: Qt lets only the newest modal box of a window take input. The
    // window is held back by m_ownerInput instead.
    box->setWindowModality(Qt::NonModal);
    box->show();
    // Qt centres every box on the window, so a second box would hide the first
    // exactly: it goes below and to the right of the newest one still open.
    if (!before.empty()) {
        const QMessageBox& newest = *before.back();
        const QScreen* screen = newest.screen();
        box->move(cascadePosition(newest.frameGeometry(), box->frameGeometry().size(),
                                  screen ? screen->availableGeometry() : QRect()));
    }
}

void QtMessageBoxView::closeMessageBoxes() {
    // m_open is emptied before any box is hidden, and each connection is cut before its box is
    // hidden, so no answered callback runs.
    auto open = std::move(m_open);
    m_open.clear();
    for (auto& entry : open) {
        QObject::disconnect(entry.finished);
        if (entry.box) {
            entry.box->hide();
            entry.box->deleteLater();
        }
    }
}

std::vector<QMessageBox*> QtMessageBoxView::openBoxes() const {
    std::vector<QMessageBox*> boxes;
    for (const auto& entry : m_open) {
        if (entry.box) {
            boxes.push_back(entry.box);
        }
    }
    return boxes;
}

void QtMessageBoxView::forget(QMessageBox* box) {
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [box](const OpenBox& entry) { return entry.box == box; }),
                 m_open.end());
}

} // namespace update_ui
