/*
 * Paints an icon of fixed size in the layout's text pass and repaints whenever the icon is
 * replaced.
 */
#include "ui/controls/IconHorizontalLayout.h"

#include <QPainter>

namespace velqor {

namespace {
constexpr int kIconSize = 32;
}

QString CIconHorizontalLayoutUI::GetClass() const {
    return QStringLiteral("IconHorizontalLayoutUI");
}

void* CIconHorizontalLayoutUI::GetInterface(const QString& name) {
    if (name.compare(u"IconHorizontalLayout", Qt::CaseInsensitive) == 0)
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CIconHorizontalLayoutUI::SetIcon(const QIcon& icon) {
    icon_ = icon;
    Invalidate();
}

void CIconHorizontalLayoutUI::PaintText(QPainter& painter) {
    if (icon_.isNull())
        return;
    const QRect& rc = GetPos();
    // A width of 100 puts the icon (100 - 32) / 2 = 34 pixels in; a width of 20 gives -6, so it
    // overhangs both sides.
    const QRect at(rc.left() + (rc.width() - kIconSize) / 2,
                   rc.top() + (rc.height() - kIconSize) / 2, kIconSize, kIconSize);
    icon_.paint(&painter, at);
}

} // namespace velqor
