#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

namespace update_ui {

// Update's bitmap button: draws one frame of a horizontal strip of four equally
// wide frames (normal, hover, pressed, disabled). Magenta pixels, RGB(255, 0, 255),
// are left out, so whatever lies behind the button shows through them.
//
// The frame is chosen when an event changes what it depends on (the cursor
// entering or leaving, a press or release, focus, enabling) and stored; painting
// only draws the stored frame. Qt repaints a see-through child whenever its
// parent repaints, so a frame worked out while painting would lose the hover.
// GUI thread only; clicked() and the other QAbstractButton signals report input.
class LumButton : public QAbstractButton {
public:
    enum class Frame { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    explicit LumButton(QWidget* parent = nullptr);

    // Takes the strip of skin picture `id` (see loadSkinBitmap). A strip that
    // loads makes the button one frame big (strip width / 4, truncated, by the
    // strip height) at (0, 0) of its parent; place it afterwards with MoveTo. An
    // id without a picture leaves the button its size and an empty frame.
    void SetStripBitmap(int id);
    // As SetStripBitmap, for a strip at hand; a null image counts as missing.
    // `sharp`, the same drawing at twice the size, is drawn on dense screens; one
    // that is null or not exactly twice the strip's size is not used.
    void setStripImage(const QImage& strip, const QImage& sharp = QImage());

    // Moves the button to (x, y) in parent coordinates with the size of one frame;
    // 0 x 0 when no strip ever loaded.
    void MoveTo(int x, int y);

    // Draws the current frame and caption into `painter` at (x, y), at the
    // button's size, magenta left out.
    void PaintInto(QPainter& painter, int x, int y) const;

    // A text drawn centred over the frame on one line, elided at the right when
    // too long; empty draws none. QAbstractButton::text() is never drawn.
    void setCaption(const QString& caption);
    void setCaptionColour(const QColor& colour);

    Frame frame() const { return m_frame; }
    // Whether the dotted focus frame is drawn: while the button has the focus and
    // got it from the keyboard (Tab, Backtab, a shortcut). A click's focus shows
    // none, as Windows hides focus cues until the keyboard is used.
    bool focusFrameShown() const { return m_focusFrameShown; }
    // One frame's size in pixels; 0 x 0 until a strip loaded.
    QSize frameSize() const { return m_frameSize; }
    QSize sizeHint() const override { return m_frameSize; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The frame a repaint for focus, press or enabling asks for: pressed or hover
    // only while the button has the focus, disabled over everything.
    Frame frameOnRequest() const;
    void showFrame(Frame frame);

    QImage m_strip; // ARGB32, magenta made transparent; null when missing
    // The skin's strip at twice the size, for dense screens; null for a host's strip.
    QImage m_sharpStrip;
    QSize m_frameSize{0, 0};
    Frame m_frame = Frame::Normal;
    bool m_hovering = false;
    bool m_focusFrameShown = false;
    QString m_caption;
    QColor m_captionColour = Qt::black;
};

} // namespace update_ui
