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
// file cannot be read.
std::shared_ptr<const SkinTree> ParsedSkinFile(const QString& path);

} // namespace velqor::dui
