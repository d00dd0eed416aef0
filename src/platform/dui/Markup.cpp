/*
 * Turns a marked-up string into runs of text that share one font and colour. ParseMarkup walks the
 * string once, gathers plain characters and asks ReadTag at each "<" whether a tag starts there. A
 * tag closes the current run and changes the state for the text after it. MarkupPlainText joins
 * the texts of the same runs, so both agree on what counts as a tag.
 */
#include "platform/dui/Markup.h"

#include "platform/dui/Attributes.h"

namespace velqor::dui {

namespace {

struct State {
    int font = -1;
    quint32 color = 0;
};

// Reads "<f 12>", "</f>", "<c #RRGGBB>", "</c>", "</f 12>" at pos; false when it is no tag.
bool ReadTag(const QString& s, qsizetype pos, qsizetype& end, bool& closing, QChar& kind,
             QString& arg) {
    end = s.indexOf(u'>', pos);
    if (end < 0)
        return false;
    QStringView body = QStringView(s).mid(pos + 1, end - pos - 1).trimmed();
    closing = body.startsWith(u'/');
    if (closing)
        body = body.mid(1).trimmed();
    if (body.isEmpty())
        return false;
    kind = body[0];
    if (kind != u'f' && kind != u'c')
        return false;
    // A space must follow the letter, so "<f 12>" is a tag while "<f12>" and "<font>" stay text.
    if (body.size() > 1 && !body[1].isSpace())
        return false;
    arg = body.mid(1).trimmed().toString();
    return true;
}

} // namespace

QList<MarkupRun> ParseMarkup(const QString& markup) {
    QList<MarkupRun> runs;
    // Each stack restores only its own field, so tags may overlap: in "<f 1><c
    // #FF0000>a</f>b</c>", b loses font 1 but keeps the colour.
    QList<State> fontStack;
    QList<State> colorStack;
    State current;
    QString text;
    auto flush = [&] {
        if (text.isEmpty())
            return;
        runs.append({text, current.font, current.color});
        text.clear();
    };
    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar ch = markup[i];
        qsizetype end = 0;
        bool closing = false;
        QChar kind;
        QString arg;
        if (ch == u'<' && ReadTag(markup, i, end, closing, kind, arg)) {
            // Must come before the state changes, or the gathered text would take the look of the
            // tag that follows it.
            flush();
            if (kind == u'f') {
                const auto n = ParseInt(arg);
                if (!closing || n) {
                    // "<f n>", and "</f n>" taken as an opening of font n.
                    fontStack.append(current);
                    // An unreadable number still pushes and gives -1, so the matching "</f>" stays
                    // balanced.
                    current.font = n.value_or(-1);
                } else if (!fontStack.isEmpty()) {
                    current.font = fontStack.takeLast().font;
                }
            } else {
                if (!closing) {
                    colorStack.append(current);
                    current.color = ParseColor(arg).value_or(0);
                } else if (!colorStack.isEmpty()) {
                    current.color = colorStack.takeLast().color;
                }
            }
            i = end + 1;
            continue;
        }
        text.append(ch);
        ++i;
    }
    flush();
    return runs;
}

QString MarkupPlainText(const QString& markup) {
    QString plain;
    for (const MarkupRun& run : ParseMarkup(markup))
        plain += run.text;
    return plain;
}

} // namespace velqor::dui
