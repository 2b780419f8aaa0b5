#pragma once

#include <functional>
#include <vector>

#include <QMetaObject>
#include <QPointer>

#include "update/engine/queue/message_box_gate.h"
#include "update/ui/window_input_gate.h"

class QMessageBox;
class QWidget;

namespace update_ui {

// The engine's message boxes as QMessageBoxes owned by Update's window. Each box
// is shown without a nested event loop of its own, and none blocks another, so a
// box shown early can be answered (and its task thread released) while later
// boxes are still open; the window itself takes no input while any is open.
// GUI thread only; the owner must outlive this view.
class QtMessageBoxView final : public update::MessageBoxView {
public:
    explicit QtMessageBoxView(QWidget& owner);
    // Closes the boxes still open, without answering them.
    ~QtMessageBoxView() override;
    QtMessageBoxView(const QtMessageBoxView&) = delete;
    QtMessageBoxView& operator=(const QtMessageBoxView&) = delete;

    // Opens a box: an empty caption takes the application's name (for Update the
    // executable's base name); the question form has Yes, No and Cancel with No as
    // the default button, so Enter pressed on it never says Yes. A box opened while
    // others are open cascades from the newest of them (cascadePosition) instead
    // of covering it. `answered` comes once, with the button pressed, or with the
    // message's default answer when the box is closed by its own close button.
    void showMessageBox(const update::Message& message,
                        std::function<void(update::MessageAnswer)> answered) override;
    void closeMessageBoxes() override;

    // The boxes open now, oldest first.
    std::vector<QMessageBox*> openBoxes() const;

private:
    struct OpenBox {
        QPointer<QMessageBox> box;
        QMetaObject::Connection finished;
    };
    void forget(QMessageBox* box);

    QWidget& m_owner;
    std::vector<OpenBox> m_open;
    WindowInputGate m_ownerInput; // closed while m_open holds a box
};

} // namespace update_ui
