#pragma once

// A skin file parsed once into a tree of elements, which the dialog builder turns into controls
// as often as it is asked. Files are parsed again only when they change on disk.

#include "platform/dui/PaintManager.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace velqor::dui {

struct SkinElement {
    QString tag;
    QString key; // the tag in lower case
    qint64 line = 0;
    AttributeList attributes;
    std::vector<SkinElement> children;
};

struct SkinTree {
    SkinElement root;
    QString error; // "line N: …" when the text is not well-formed XML; root is then empty
};

// Parses skin text: one root element and nothing after it.
std::shared_ptr<const SkinTree> ParseSkin(const QByteArray& text);

// The parsed tree of a file (a path as the resource manager resolves it), or null when the
// file cannot be read. A compiled tree beside it ("<file>.tree") is used when it was made from
// exactly the file's bytes.
std::shared_ptr<const SkinTree> ParsedSkinFile(const QString& path);

// The compiled form of a well-formed skin: its elements and a table of their strings, with the
// size and hash of the source text it was made from.
QByteArray CompileSkin(const QByteArray& source);
QString CompiledSkinPath(const QString& path);

} // namespace velqor::dui
