#pragma once

// The small text markup of labels: <f n>…</f> switches to font n of the window,
// <c #RRGGBB>…</c> to a colour. Unknown tags are shown as text; a closing tag with nothing
// to close is ignored, and "</f n>" with a number opens font n.

#include <QList>
#include <QString>

namespace velqor::dui {

struct MarkupRun {
    QString text;
    int font = -1;     // -1: the control's font
    quint32 color = 0; // 0: the control's colour
};

QList<MarkupRun> ParseMarkup(const QString& markup);
// The text without tags.
QString MarkupPlainText(const QString& markup);

} // namespace velqor::dui
