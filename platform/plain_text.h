// Text from a file, the network or the person on screen: always shown as the
// characters it holds, never read as markup (a label given markup lays it
// out and fetches the pictures it names; a link in it opens local files),
// and never larger than the screen.
#pragma once

#include <QLabel>
#include <QString>

namespace veltra {

// A label showing its text as it is. The format is set before the text: a
// label handed markup first builds the document as soon as its size is asked.
QLabel *NewPlainLabel(const QString &text, QWidget *parent);

// At most `maxChars` characters in at most `maxLines` lines, with "…" where
// anything was cut: for boxes and popups, whose size follows their text.
QString BoundedText(const QString &text, int maxChars = 2000, int maxLines = 30);

// The longest start of `text` that, wrapped at `width` in `font` as a
// word-wrapping label wraps it, is at most `maxHeight` high; "…" marks a cut.
QString FitTextToHeight(const QString &text, const QFont &font, int width, int maxHeight);

// A tooltip that shows `text` (bounded) as it is: tooltips take anything that
// looks like markup as markup, so the text goes in escaped.
QString PlainToolTip(const QString &text);

// A one-line label for outside text of any length: it elides the text to its
// width and never asks its layout for more room than a short text needs. The
// whole text (bounded) is its tooltip.
class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget *parent = nullptr);
    void SetFullText(const QString &text);
    const QString &FullText() const { return FFull; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Elide();
    QString FFull;
};

} // namespace veltra
