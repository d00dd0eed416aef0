/*
 * Draws images and text for controls. DrawImage goes through a process-wide store that looks for
 * an in-memory image first, then loads a file once and keeps it decoded; SVG files are also kept
 * as pixmaps per size and pixel ratio. DrawText sends plain text to DrawPlainText and lays markup
 * out itself as a single line of measured runs. Colours are ARGB values, and alignment comes from
 * DT_ flags.
 */
#include "platform/dui/Render.h"

#include "platform/dui/Markup.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/ResourceManager.h"

#include <QCache>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <memory>

namespace velqor::dui {

namespace {

// Decoded images by path: SVG renderers and raster images, rendered pixmaps per size.
class ImageStore {
public:
    static ImageStore& Get() {
        static ImageStore store;
        return store;
    }

    bool Draw(QPainter& painter, const QString& name, const QRect& dest) {
        if (dest.isEmpty())
            return true;
        // In-memory images are not cached here, so a replaced one shows at the next draw.
        if (const QImage* image = CPaintManagerUI::GetImage(name)) {
            DrawRaster(painter, *image, dest);
            return true;
        }
        Entry* e = Load(name);
        if (!e)
            return false;
        if (e->svg) {
            // Fits the picture into dest without distortion: a 24x24 icon in a 100x40 area becomes
            // 40x40 and is centred below. A picture without a usable default size fills dest
            // instead.
            QSize size = e->svg->defaultSize().scaled(dest.size(), Qt::KeepAspectRatio);
            if (size.isEmpty())
                size = dest.size();
            const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            // The pixel ratio belongs to the key because the pixmap is made in device pixels:
            // 40x40 at ratio 1.5 is stored as 60x60, which would look wrong on a screen with
            // another ratio.
            const QString key = name + QLatin1Char('@') + QString::number(size.width()) +
                                QLatin1Char('x') + QString::number(size.height()) +
                                QLatin1Char('@') + QString::number(dpr);
            QPixmap* cached = m_rendered.object(key);
            if (!cached) {
                auto* pm = new QPixmap(size * dpr);
                pm->setDevicePixelRatio(dpr);
                pm->fill(Qt::transparent);
                QPainter p(pm);
                e->svg->render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
                p.end();
                // The cache takes ownership. Each pixmap has the default cost of 1, so up to 256
                // stay and the least recently used go first; the pointer is therefore used at once
                // and not kept.
                m_rendered.insert(key, pm);
                cached = pm;
            }
            QRect target(QPoint(0, 0), size);
            target.moveCenter(dest.center());
            painter.drawPixmap(target, *cached);
        } else {
            DrawRaster(painter, e->image, dest);
        }
        return true;
    }

    bool Exists(const QString& name) { return CPaintManagerUI::GetImage(name) || Load(name); }

private:
    struct Entry {
        std::unique_ptr<QSvgRenderer> svg;
        QImage image;
    };

    static void DrawRaster(QPainter& painter, const QImage& image, const QRect& dest) {
        const QSize size = image.size().scaled(dest.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(dest.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, image);
    }

    // Entries are kept by the name asked for, not the resolved path. A failed load returns null
    // and is not remembered, so the next call tries the file again.
    Entry* Load(const QString& name) {
        auto it = m_entries.find(name);
        if (it != m_entries.end())
            return it->get();
        const QString path = CResourceManager::GetInstance().ResolvePath(name);
        auto entry = std::make_unique<Entry>();
        if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            auto svg = std::make_unique<QSvgRenderer>(path);
            if (!svg->isValid())
                return nullptr;
            entry->svg = std::move(svg);
        } else {
            QImage image(path);
            if (image.isNull())
                return nullptr;
            // Converted once here, because Qt's raster painting blends this format fastest.
            entry->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        // QHash needs copyable values, which rules out unique_ptr. The entry itself lives on the
        // heap, so the returned pointer survives a rehash.
        return m_entries.insert(name, std::shared_ptr<Entry>(std::move(entry)))->get();
    }

    QHash<QString, std::shared_ptr<Entry>> m_entries;
    QCache<QString, QPixmap> m_rendered{256};
};

// Centre wins if right or bottom is set as well; with no flag, text goes to the left and top.
int QtFlags(unsigned style) {
    int flags = 0;
    flags |= (style & DT_CENTER)  ? Qt::AlignHCenter
             : (style & DT_RIGHT) ? Qt::AlignRight
                                  : Qt::AlignLeft;
    flags |= (style & DT_VCENTER)  ? Qt::AlignVCenter
             : (style & DT_BOTTOM) ? Qt::AlignBottom
                                   : Qt::AlignTop;
    if (style & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    else
        flags |= Qt::TextSingleLine;
    return flags;
}

} // namespace

bool DrawImage(QPainter& painter, const QString& image, const QRect& dest) {
    return ImageStore::Get().Draw(painter, image, dest);
}

bool ImageExists(const QString& image) {
    return ImageStore::Get().Exists(image);
}

void DrawPlainText(QPainter& painter, const QRect& rc, const QString& text, quint32 color,
                   const QFont& font, unsigned style) {
    if (text.isEmpty() || rc.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(ToQColor(color));
    QString shown = text;
    // Shortening works on one line, so wrapped text is left whole.
    if ((style & DT_END_ELLIPSIS) && !(style & DT_WORDBREAK))
        shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rc.width());
    painter.drawText(rc, QtFlags(style), shown);
}

void DrawText(QPainter& painter, CPaintManagerUI* manager, const QRect& rc, const QString& text,
              quint32 color, int font, unsigned style, bool markup) {
    if (text.isEmpty() || rc.isEmpty())
        return;
    auto fontFor = [&](int id) {
        return manager ? manager->GetFont(id) : CPaintManagerUI::DefaultFont();
    };
    if (!markup) {
        DrawPlainText(painter, rc, text, color, fontFor(font), style);
        return;
    }
    // One line of runs, aligned as a whole and on a common baseline.
    struct Laid {
        QString text;
        QFont font;
        quint32 color;
        int width;
    };
    QList<Laid> laid;
    int total = 0;
    int ascent = 0;
    int descent = 0;
    for (const MarkupRun& run : ParseMarkup(text)) {
        // A negative run font or a run colour of 0 means the caller's value applies.
        const QFont f = fontFor(run.font >= 0 ? run.font : font);
        const QFontMetrics fm(f);
        const int w = fm.horizontalAdvance(run.text);
        laid.append({run.text, f, run.color ? run.color : color, w});
        total += w;
        ascent = qMax(ascent, fm.ascent());
        descent = qMax(descent, fm.descent());
    }
    // QRect::right() is left + width - 1, hence the + 1 below: with left 10, width 100 and a total
    // of 30, right alignment starts at 109 + 1 - 30 = 80 and ends at 110.
    int x = rc.left();
    if (style & DT_CENTER)
        x = rc.left() + (rc.width() - total) / 2;
    else if (style & DT_RIGHT)
        x = rc.right() + 1 - total;
    // The tallest ascent and deepest descent place all runs. Centred in a height of 40 with 12 and
    // 4, the baseline lies (40 - 16) / 2 + 12 = 24 below the top.
    int baseline = rc.top() + ascent;
    if (style & DT_VCENTER)
        baseline = rc.top() + (rc.height() - (ascent + descent)) / 2 + ascent;
    else if (style & DT_BOTTOM)
        baseline = rc.bottom() + 1 - descent;
    painter.save();
    // Markup is neither wrapped nor shortened, so the clip cuts what does not fit; save and
    // restore keep it from later drawing.
    painter.setClipRect(rc, Qt::IntersectClip);
    for (const Laid& l : laid) {
        painter.setFont(l.font);
        painter.setPen(ToQColor(l.color));
        painter.drawText(QPoint(x, baseline), l.text);
        x += l.width;
    }
    painter.restore();
}

} // namespace velqor::dui
