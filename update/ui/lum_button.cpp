/*
 * Implements the four-frame bitmap button. Setting a strip turns its magenta pixels transparent
 * once, divides the strip into four frame widths and sizes the button to one frame. event() lets
 * QAbstractButton act first, then compares the down state before and after, and stores a new frame
 * through showFrame, which repaints only on a change. paintEvent draws the stored frame through
 * PaintInto and then, when keyboard focus asked for it, the dotted focus frame.
 */
#include "lum_button.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "update/ui/skin_bitmaps.h"

namespace update_ui {
namespace {

// Pictures loaded from files come back opaque (RGB32, alpha 0xFF), so only red,
// green and blue decide what is magenta.
QImage withMagentaTransparent(const QImage& picture) {
    // Converting to ARGB32 gives every pixel an alpha channel that can be cleared; the caller's
    // image is left unchanged.
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // Only an exact 255, 0, 255 matches, so a nearly magenta pixel stays visible.
            if (qRed(line[x]) == 255 && qGreen(line[x]) == 0 && qBlue(line[x]) == 255) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return keyed;
}

// Mouse, popup and window-activation focus reasons return false, so the dotted frame appears only
// for these three.
bool cameFromTheKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// A dotted rectangle 2 pixels inside the button, as Windows draws a focus
// rectangle: white under black dots, so it shows on dark and light frames alike.
void paintFocusFrame(QPainter& painter, const QRect& button) {
    // The inset is 3 at the right and bottom because drawRect with a 1-pixel pen covers one pixel
    // past the width and height. For example, a 16 x 16 button gets an 11 x 11 rectangle at (2,
    // 2), drawn over pixels 2 to 13.
    const QRect frame = button.adjusted(2, 2, -3, -3);
    // A button narrower or shorter than 6 pixels has no room left for the frame.
    if (frame.width() < 1 || frame.height() < 1) {
        return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame);
    // The second pass dashes black over the white line, so white shows in the gaps.
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(frame);
}

} // namespace

LumButton::LumButton(QWidget* parent)
    : QAbstractButton(parent) {}

void LumButton::SetStripBitmap(int id) {
    setStripImage(loadSkinBitmap(id), loadSharpSkinBitmap(id));
}

void LumButton::setStripImage(const QImage& strip, const QImage& sharp) {
    // The repaint is scheduled first, so the early return for a null strip still redraws the now
    // empty button.
    update();
    // Cleared before any check, so a strip without a matching sharp strip never draws an old one.
    m_sharpStrip = QImage();
    if (strip.isNull()) {
        m_strip = QImage();
        return;
    }
    m_strip = withMagentaTransparent(strip);
    // Compared with the unkeyed strip's size: a 64 x 16 strip accepts only a 128 x 32 sharp strip.
    if (sharp.size() == strip.size() * 2) {
        m_sharpStrip = withMagentaTransparent(sharp);
    }
    // The division truncates: a 70-pixel strip gives 17-pixel frames and leaves 2 unused columns
    // at the right.
    m_frameSize = QSize(strip.width() / 4, strip.height());
    setGeometry(0, 0, m_frameSize.width(), m_frameSize.height());
}

void LumButton::MoveTo(int x, int y) {
    setGeometry(x, y, m_frameSize.width(), m_frameSize.height());
}

void LumButton::PaintInto(QPainter& painter, int x, int y) const {
    // The target uses the widget's current size, not the frame size, so a button resized by hand
    // stretches the frame to fit.
    const QRect target(x, y, width(), height());
    if (!m_strip.isNull()) {
        const QImage& strip = skinBitmapFor(painter, m_strip, m_sharpStrip);
        // scale is the ratio of the returned image's width to m_strip's width, so 2 for the sharp
        // strip. The pressed frame (2) of 16-pixel frames then starts at x 32, or at x 64 in the
        // sharp strip.
        const int scale = strip.width() / m_strip.width();
        const QRect source(static_cast<int>(m_frame) * m_frameSize.width() * scale, 0,
                           m_frameSize.width() * scale, m_frameSize.height() * scale);
        painter.drawImage(target, strip, source);
    }
    if (!m_caption.isEmpty()) {
        painter.setPen(m_captionColour);
        painter.setFont(font());
        painter.drawText(target, Qt::AlignCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(m_caption, Qt::ElideRight, target.width()));
    }
}

void LumButton::setCaption(const QString& caption) {
    if (caption != m_caption) {
        m_caption = caption;
        update();
    }
}

void LumButton::setCaptionColour(const QColor& colour) {
    if (colour != m_captionColour) {
        m_captionColour = colour;
        update();
    }
}

LumButton::Frame LumButton::frameOnRequest() const {
    if (!isEnabled()) {
        return Frame::Disabled;
    }
    // Pressed and hover need the focus here, so a held button without focus shows Normal.
    if (hasFocus() && !m_strip.isNull()) {
        if (isDown()) {
            return Frame::Pressed;
        }
        if (m_hovering) {
            return Frame::Hover;
        }
    }
    return Frame::Normal;
}

void LumButton::showFrame(Frame frame) {
    if (frame != m_frame) {
        m_frame = frame;
        update();
    }
}

bool LumButton::event(QEvent* event) {
    // Sampled before the base class runs, because press, release and key handling change the down
    // state inside QAbstractButton::event.
    const bool wasDown = isDown();
    const bool handled = QAbstractButton::event(event);
    switch (event->type()) {
    case QEvent::Enter:
        m_hovering = true;
        // Enter shows hover without needing the focus, unlike frameOnRequest.
        if (isEnabled() && !m_strip.isNull()) {
            showFrame(Frame::Hover);
        }
        break;
    case QEvent::Leave:
        m_hovering = false;
        // Leave drops the hover or pressed frame at once, even while the button is still held.
        showFrame(isEnabled() ? Frame::Normal : Frame::Disabled);
        break;
    case QEvent::MouseMove:
        // While a button is held Qt keeps sending moves here instead of a leave.
        m_hovering = rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Dragging out of a held button makes QAbstractButton clear the down state, and dragging
        // back in sets it again; the frame follows only that change.
        if (isDown() != wasDown) {
            showFrame(frameOnRequest());
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // FocusOut always clears the focus frame; FocusIn sets it only for a keyboard reason.
        const bool shown = event->type() == QEvent::FocusIn &&
                           cameFromTheKeyboard(static_cast<QFocusEvent*>(event)->reason());
        if (shown != m_focusFrameShown) {
            m_focusFrameShown = shown;
            update();
        }
        showFrame(frameOnRequest());
        break;
    }
    case QEvent::EnabledChange:
        showFrame(frameOnRequest());
        break;
    default:
        // Other events, such as press, release and keys, change the frame only when they changed
        // the down state.
        if (isDown() != wasDown) {
            showFrame(frameOnRequest());
        }
        break;
    }
    // The base class's answer is returned, so these reactions never consume an event.
    return handled;
}

void LumButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintInto(painter, 0, 0);
    // Drawn after the frame, so the dots lie on top of the picture.
    if (m_focusFrameShown) {
        paintFocusFrame(painter, rect());
    }
}

} // namespace update_ui
