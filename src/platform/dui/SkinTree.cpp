#include "platform/dui/SkinTree.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace velqor::dui {

namespace {

// Tags lower-cased once per distinct tag; skins use a few dozen.
const QString& KeyOf(const QString& tag) {
    static QHash<QString, QString> keys;
    auto it = keys.find(tag);
    if (it == keys.end())
        it = keys.insert(tag, tag.toLower());
    return *it;
}

void ReadElement(QXmlStreamReader& xml, SkinElement& element) {
    element.tag = xml.name().toString();
    element.key = KeyOf(element.tag);
    element.line = xml.lineNumber();
    const QXmlStreamAttributes attributes = xml.attributes();
    element.attributes.reserve(static_cast<std::size_t>(attributes.size()));
    for (const QXmlStreamAttribute& a : attributes)
        element.attributes.emplace_back(a.name().toString(), a.value().toString());
    while (xml.readNextStartElement())
        ReadElement(xml, element.children.emplace_back());
}

struct CachedFile {
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const SkinTree> tree;
};

} // namespace

std::shared_ptr<const SkinTree> ParseSkin(const QByteArray& text) {
    auto tree = std::make_shared<SkinTree>();
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement()) {
        tree->error =
            xml.hasError()
                ? QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())
                : QStringLiteral("empty skin");
        return tree;
    }
    ReadElement(xml, tree->root);
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement())
            xml.raiseError(QStringLiteral("content after the root element"));
    }
    if (xml.hasError()) {
        tree->root = {};
        tree->error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    }
    return tree;
}

std::shared_ptr<const SkinTree> ParsedSkinFile(const QString& path) {
    static QHash<QString, CachedFile> cache;
    const QFileInfo info(path);
    CachedFile& cached = cache[path];
    if (cached.tree && info.exists() && cached.size == info.size() &&
        cached.modified == info.lastModified())
        return cached.tree;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cache.remove(path);
        return nullptr;
    }
    cached.size = info.size();
    cached.modified = info.lastModified();
    cached.tree = ParseSkin(file.readAll());
    return cached.tree;
}

} // namespace velqor::dui
