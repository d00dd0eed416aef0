/*
 * Finds resource files under one base folder and holds the table of language texts looked up by
 * key. A single shared instance keeps both, so relative names resolve against the folder set last.
 * Loading a language swaps the whole table but does not touch controls. ReloadText is the separate
 * step that walks the control tree of each window and makes it show the new texts.
 */
#include "platform/dui/ResourceManager.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/Control.h"
#include "platform/dui/PaintManager.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace velqor::dui {

CResourceManager& CResourceManager::GetInstance() {
    static CResourceManager instance;
    return instance;
}

void CResourceManager::SetResourcePath(const QString& folder) {
    m_path = QDir::cleanPath(folder);
}

QString CResourceManager::ResolvePath(const QString& name) const {
    QString n = name;
    n.replace(u'\\', u'/');
    // With no folder set, a relative name is returned still relative, so opening it depends on the
    // working directory.
    if (QDir::isAbsolutePath(n) || m_path.isEmpty())
        return n;
    return m_path + u'/' + n;
}

bool CResourceManager::LoadResource(const QString& skin) const {
    QFile f(ResolvePath(skin));
    if (f.open(QIODevice::ReadOnly))
        return true;
    qCWarning(lcDui) << "skin" << skin << "cannot be opened";
    return false;
}

bool CResourceManager::LoadLanguage(const QString& file) {
    QFile f(ResolvePath(file));
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcDui) << "language file" << file << "cannot be opened";
        return false;
    }
    QXmlStreamReader xml(&f);
    // Texts gather in a local table first, so an error halfway through the file leaves m_texts as
    // it was.
    QHash<QString, QString> texts;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Language")) {
        // An error the parser found itself is kept, since its message and line tell more than the
        // one raised here.
        if (!xml.hasError())
            xml.raiseError(QStringLiteral("the root element is not <Language>"));
    } else {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("Text")) {
                xml.raiseError(QStringLiteral("unknown element <%1>").arg(xml.name()));
                break;
            }
            const QString key = xml.attributes().value(QLatin1String("key")).toString();
            if (key.isEmpty()) {
                xml.raiseError(QStringLiteral("<Text> without a key"));
                break;
            }
            // A repeated key keeps its last text. Reading the text also moves past the end tag,
            // which the loop relies on, and a nested element counts as an error.
            texts.insert(key, xml.readElementText());
        }
    }
    if (xml.hasError()) {
        qCWarning(lcDui).noquote() << QStringLiteral("language file %1 line %2: %3")
                                          .arg(file)
                                          .arg(xml.lineNumber())
                                          .arg(xml.errorString());
        return false;
    }
    m_texts = std::move(texts);
    return true;
}

QString CResourceManager::GetText(const QString& key) const {
    const auto it = m_texts.constFind(key);
    return it == m_texts.constEnd() ? key : *it;
}

void CResourceManager::ReloadText() {
    for (CPaintManagerUI* manager : CPaintManagerUI::Managers()) {
        // A window may have no root; it has no texts to reload but is still asked to update.
        if (CControlUI* root = manager->GetRoot())
            root->VisitTree([](CControlUI* c) { c->ReloadText(); });
        manager->NeedUpdate();
    }
}

} // namespace velqor::dui
