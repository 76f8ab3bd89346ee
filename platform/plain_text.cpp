#include "platform/plain_text.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextDocument>

#include <algorithm>

namespace veltra {

namespace {

const QChar kEllipsis(0x2026);

// Nothing wider is ever shown on one line; eliding a longer text first cuts
// it here, so a megabyte of it is not measured character by character.
constexpr int kMaxLineChars = 1000;
// What a label asks of its layout at most, in average characters.
constexpr int kPreferredChars = 40;

} // namespace

QLabel *NewPlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString BoundedText(const QString &text, int maxChars, int maxLines)
{
    qsizetype end = std::min<qsizetype>(text.size(), maxChars);
    int lines = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == QLatin1Char('\n') && ++lines > maxLines) {
            end = i;
            break;
        }
    }
    if (end == text.size())
        return text;
    // A cut through a surrogate pair would leave half a character.
    if (end > 0 && text[end - 1].isHighSurrogate())
        --end;
    QString shown = text.left(end);
    while (shown.endsWith(QLatin1Char('\r')))
        shown.chop(1);
    return shown + kEllipsis;
}

QString FitTextToHeight(const QString &text, const QFont &font, int width, int maxHeight)
{
    const QFontMetrics fm(font);
    auto height = [&](const QString &t) {
        return fm.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, t).height();
    };
    if (height(text) <= maxHeight)
        return text;
    qsizetype lo = 0, hi = text.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (height(text.left(mid) + kEllipsis) <= maxHeight)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && text[lo - 1].isHighSurrogate())
        --lo;
    return text.left(lo) + kEllipsis;
}

QString PlainToolTip(const QString &text)
{
    QString shown = BoundedText(text, 500, 10);
    // The tooltip takes markup only for text that looks like it; other text
    // stays as it is, markup goes in escaped.
    if (!Qt::mightBeRichText(shown))
        return shown;
    return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
}

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString &text)
{
    FFull = text;
    setToolTip(PlainToolTip(text));
    Elide();
    updateGeometry();
}

QSize TElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int wanted = fm.horizontalAdvance(FFull.left(kPreferredChars + 1));
    const int most = fm.averageCharWidth() * kPreferredChars;
    const QMargins m = contentsMargins();
    return QSize(std::min(wanted, most) + m.left() + m.right() + 2 * margin(),
                 fm.height() + m.top() + m.bottom() + 2 * margin());
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(std::min(hint.width(), fontMetrics().averageCharWidth() * 4), hint.height());
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::Elide()
{
    QString line = BoundedText(FFull, kMaxLineChars, 1);
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    QLabel::setText(fontMetrics().elidedText(line, Qt::ElideRight, room));
}

} // namespace veltra
