#pragma once

// CResourceManager: where skins and images are found, and the language texts by key.
//
// A language file ("lan/XX.xml" under the resource folder) is
//   <Language name="English">
//     <Text key="mouse_name_text">VELQOR STUDIO</Text>
//   </Language>
// A key the loaded language lacks shows as the key itself.

#include <QHash>
#include <QString>

namespace velqor::dui {

class CResourceManager {
public:
    static CResourceManager& GetInstance();

    // The folder that skin, image and language paths are relative to.
    void SetResourcePath(const QString& folder);
    const QString& GetResourcePath() const { return m_path; }
    // An absolute path for a resource name (absolute names stay as they are).
    QString ResolvePath(const QString& name) const;

    // Whether a skin file is present and readable (skins are built when a window needs them).
    bool LoadResource(const QString& skin) const;

    // Replaces the texts with those of the file; false (texts kept) when it is missing or bad.
    bool LoadLanguage(const QString& file);
    QString GetText(const QString& key) const;
    bool HasText(const QString& key) const { return m_texts.contains(key); }
    // Every control of every window takes the current texts of its keys and repaints.
    void ReloadText();

private:
    CResourceManager() = default;
    QString m_path;
    QHash<QString, QString> m_texts;
};

} // namespace velqor::dui
