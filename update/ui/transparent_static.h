#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

namespace update_ui {

// Whether a text of `bytes` bytes (GBK) fits whole on a label `width` pixels
// wide: when it is shorter than twice the number n of full-width characters,
// `lineHeight` pixels each, that fit (width / lineHeight). A line height of 0 or
// less (no usable font) measures nothing: every text fits.
bool labelFits(std::size_t bytes, int width, int lineHeight);

// What a label `width` pixels wide shows of `gbk` (the text in the legacy code
// page, GBK) when `lineHeight` pixels is the width of a full-width character:
// - the whole text when it fits (labelFits);
// - else its first 2 × n − 6 bytes followed by "...", the cut moved back to the
//   start of a character that it would split. Characters are read from the
//   start as GBK (a lead byte 0x81 to 0xFE takes the next byte with it), so a
//   character whose second byte is below 0x80 is never split either;
// - a label narrower than three characters (2 × n − 6 not above 0) shows "..."
//   alone;
// Empty text gives empty text.
std::string labelText(std::string_view gbk, int width, int lineHeight);

// A label that shows only its text: it composes the text on magenta and, at its
// first paint, cuts its window down to the pixels the text drew (the shape is
// never rebuilt). With no text it shows nothing and takes no click: clicks reach
// the window below. GUI thread only.
class CTransparentStatic : public QWidget {
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);

    // The text, UTF-8; shortened on one line as labelText() says. Set it before
    // the first paint: the shape is not rebuilt.
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextColour(const QColor& colour);
    // Lines drawn one per line height, from the top, instead of a shortened text
    // when the text does not fit and multi-line mode is on.
    void setLines(const QStringList& lines) { m_lines = lines; }
    void setMultiLine(bool multiLine) { m_multiLine = multiLine; }

    // The text as the label shows it at its current width.
    QString shownText() const;
    // The composed picture of the last paint: magenta wherever no text was drawn.
    const QImage& composed() const { return m_composed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineHeight() const;
    void compose();

    QColor m_textColour = Qt::black;
    QString m_text;
    QStringList m_lines;
    static constexpr Qt::Alignment kFormat = Qt::AlignHCenter | Qt::AlignTop;
    bool m_multiLine = false;
    bool m_regionNeeded = true;
    QImage m_composed;
};

} // namespace update_ui
