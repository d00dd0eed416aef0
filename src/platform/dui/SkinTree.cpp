/*
 * Turns skin XML into a tree of elements, either by parsing it or by reading a compact binary form
 * stored beside the skin. ParsedSkinFile looks in a cache first, then tries the compiled file, and
 * parses the XML when that does not match the source bytes. CompiledWriter and CompiledReader must
 * agree on one byte layout, so a change in one needs the same change in the other and a new
 * version number. Trees are shared and read-only, so one handed out earlier stays valid after its
 * cache entry is replaced.
 */
#include "platform/dui/SkinTree.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <cstring>

namespace velqor::dui {

namespace {

// Tags lower-cased once per distinct tag; skins use a few dozen.
const QString& KeyOf(const QString& tag) {
    // The table is shared and has no lock, so callers must not run at the same time. A later
    // insertion can move the entries, so the returned reference has to be copied at once, as both
    // callers do.
    static QHash<QString, QString> keys;
    auto it = keys.find(tag);
    if (it == keys.end())
        it = keys.insert(tag, tag.toLower());
    return *it;
}

// Expects the reader on a start tag and leaves it on the matching end tag, which lets the parent's
// loop go on with the next sibling. Text between elements is skipped. On a parse error the loops
// end at each level and the partial tree is left for ParseSkin to discard.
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

constexpr quint32 kCompiledMagic = 0x4E4B5356; // "VSKN"
// Must go up whenever the byte layout changes; the reader refuses any other version and the skin
// is then parsed from its XML.
constexpr quint32 kCompiledVersion = 1;

// FNV-1a: the same on every machine, so a tree compiled at build time matches where it runs.
quint64 SourceHash(const QByteArray& source) {
    quint64 hash = 0xCBF29CE484222325ULL;
    for (const char c : source) {
        // The cast keeps bytes above 0x7F from being sign-extended where char is signed, which
        // would give a different hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

// Writes a header of 28 bytes (magic, version, source size, source hash, string count), then the
// strings, then the elements depth first. Strings are stored once and elements refer to them by
// index. The fields are not reset, so a writer serves for one tree.
class CompiledWriter {
public:
    QByteArray Write(const QByteArray& source, const SkinElement& root) {
        Index(root);
        Put(kCompiledMagic);
        Put(kCompiledVersion);
        Put64(static_cast<quint64>(source.size()));
        Put64(SourceHash(source));
        Put(static_cast<quint32>(strings_.size()));
        for (const QString& text : strings_) {
            Put(static_cast<quint32>(text.size()));
            out_.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        }
        Element(root);
        return out_;
    }

private:
    // Has to visit the same strings as Element does: a string missing from the index would be
    // written as 0 there and silently stand for the first string.
    void Index(const SkinElement& element) {
        Intern(element.tag);
        for (const auto& [name, value] : element.attributes) {
            Intern(name);
            Intern(value);
        }
        for (const SkinElement& child : element.children)
            Index(child);
    }
    quint32 Intern(const QString& text) {
        auto it = index_.constFind(text);
        if (it == index_.constEnd()) {
            it = index_.insert(text, static_cast<quint32>(strings_.size()));
            strings_.push_back(text);
        }
        return *it;
    }
    // An element takes 16 bytes plus 8 for each attribute, followed by its children. With one
    // attribute and no children that is 24 bytes. The reader bases its limits on these sizes.
    void Element(const SkinElement& element) {
        Put(index_.value(element.tag));
        Put(static_cast<quint32>(element.line));
        Put(static_cast<quint32>(element.attributes.size()));
        for (const auto& [name, value] : element.attributes) {
            Put(index_.value(name));
            Put(index_.value(value));
        }
        Put(static_cast<quint32>(element.children.size()));
        for (const SkinElement& child : element.children)
            Element(child);
    }
    // Numbers are written in the machine's own byte order, so a file from a machine with the other
    // order fails the magic check.
    void Put(quint32 v) { out_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void Put64(quint64 v) { out_.append(reinterpret_cast<const char*>(&v), sizeof v); }

    QHash<QString, quint32> index_;
    std::vector<QString> strings_;
    QByteArray out_;
};

// Reads a compiled tree; null when it is damaged or was made from other source bytes.
class CompiledReader {
public:
    explicit CompiledReader(const QByteArray& data)
        : data_(data) {}

    std::shared_ptr<const SkinTree> Read(const QByteArray& source) {
        quint32 magic = 0, version = 0, count = 0;
        quint64 size = 0, hash = 0;
        // The chain stops at the first failure, so the source is hashed only once its size
        // matches. Each string needs at least its 4-byte length, so a count above a quarter of the
        // remaining bytes is refused before memory is reserved for it.
        if (!Get(magic) || magic != kCompiledMagic || !Get(version) ||
            version != kCompiledVersion || !Get64(size) || !Get64(hash) ||
            size != static_cast<quint64>(source.size()) || hash != SourceHash(source) ||
            !Get(count) || count > Left() / 4)
            return nullptr;
        strings_.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            quint32 length = 0;
            // The length counts UTF-16 units of 2 bytes: with 10 bytes left, 5 units fit and 6 are
            // refused.
            if (!Get(length) || length > Left() / 2)
                return nullptr;
            strings_.emplace_back(reinterpret_cast<const QChar*>(data_.constData() + at_),
                                  static_cast<qsizetype>(length));
            at_ += static_cast<qsizetype>(length) * 2;
        }
        auto tree = std::make_shared<SkinTree>();
        // Bytes left over after the root element also mark the data as damaged.
        if (!Element(tree->root, 0) || at_ != data_.size())
            return nullptr;
        return tree;
    }

private:
    // Bounds the recursion on damaged data. A skin nested deeper is refused here and parsed from
    // its XML instead.
    static constexpr int kDepthLimit = 256;

    bool Element(SkinElement& element, int depth) {
        quint32 tag = 0, line = 0, attributes = 0, children = 0;
        if (depth > kDepthLimit || !String(tag, element.tag) || !Get(line) || !Get(attributes) ||
            attributes > Left() / 8)
            return false;
        element.key = KeyOf(element.tag);
        element.line = line;
        element.attributes.resize(attributes);
        for (auto& [name, value] : element.attributes) {
            quint32 n = 0, v = 0;
            if (!String(n, name) || !String(v, value))
                return false;
        }
        // A child takes at least 16 bytes, so this bounds the resize below by the data really
        // present.
        if (!Get(children) || children > Left() / 16)
            return false;
        element.children.resize(children);
        for (SkinElement& child : element.children) {
            if (!Element(child, depth + 1))
                return false;
        }
        return true;
    }
    bool String(quint32& index, QString& out) {
        if (!Get(index) || index >= strings_.size())
            return false;
        out = strings_[index];
        return true;
    }
    qsizetype Left() const { return data_.size() - at_; }
    bool Get(quint32& v) { return Take(&v, sizeof v); }
    bool Get64(quint64& v) { return Take(&v, sizeof v); }
    // Every fixed-size read passes through here, so none runs past the end. Copying bytes avoids
    // reading a number from an address that is not aligned for its type.
    bool Take(void* to, qsizetype n) {
        if (Left() < n)
            return false;
        std::memcpy(to, data_.constData() + at_, static_cast<std::size_t>(n));
        at_ += n;
        return true;
    }

    // Not a copy: the bytes must outlive the reader. The finished tree does not depend on them, as
    // its strings are copies.
    const QByteArray& data_;
    qsizetype at_ = 0;
    std::vector<QString> strings_;
};

// Null means that the skin itself cannot be opened. A missing, stale or damaged compiled file just
// leads to parsing, and bad XML still gives a tree, with its error set.
std::shared_ptr<const SkinTree> ReadSkinFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray source = file.readAll();
    QFile compiled(CompiledSkinPath(path));
    if (compiled.open(QIODevice::ReadOnly)) {
        const QByteArray data = compiled.readAll();
        if (auto tree = CompiledReader(data).Read(source))
            return tree;
    }
    return ParseSkin(source);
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
    // Reading on to the end brings out errors behind the root element. Comments and white space
    // there are accepted.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement())
            xml.raiseError(QStringLiteral("content after the root element"));
    }
    if (xml.hasError()) {
        // Drops the elements read before the error, so a tree with an error never carries half a
        // skin.
        tree->root = {};
        tree->error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    }
    return tree;
}

std::shared_ptr<const SkinTree> ParsedSkinFile(const QString& path) {
    static QHash<QString, CachedFile> cache;
    const QFileInfo info(path);
    // Creates an empty entry when the path is new, which is why a failed read removes it again;
    // the reference is dead after that. A tree with a parse error is cached too, so a broken skin
    // is not parsed again until its size or time changes. The compiled file's own time is not
    // looked at.
    CachedFile& cached = cache[path];
    if (cached.tree && info.exists() && cached.size == info.size() &&
        cached.modified == info.lastModified())
        return cached.tree;
    cached.tree = ReadSkinFile(path);
    if (!cached.tree) {
        cache.remove(path);
        return nullptr;
    }
    cached.size = info.size();
    cached.modified = info.lastModified();
    return cached.tree;
}

QByteArray CompileSkin(const QByteArray& source) {
    const std::shared_ptr<const SkinTree> tree = ParseSkin(source);
    if (!tree->error.isEmpty())
        return {};
    return CompiledWriter().Write(source, tree->root);
}

QString CompiledSkinPath(const QString& path) {
    return path + QStringLiteral(".tree");
}

} // namespace velqor::dui
