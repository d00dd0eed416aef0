#pragma once

// CDialogBuilder turns a skin (XML file under the resource folder, or XML text) into a
// control tree. Standard control classes are known by tag (without regard to case); other
// tags go to the registered control factory and then to the caller's CreateControl. A skin
// with an unknown element or attribute, a value that does not parse, or broken XML is refused
// (null, with a trace naming the file and line). Building raises no notification.

#include "platform/dui/PaintManager.h"

#include <QHash>
#include <QString>

namespace velqor::dui {

class CControlUI;

class IDialogBuilderCallback {
public:
    virtual CControlUI* CreateControl(const QString& className) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

using CreateControlFn = CControlUI* (*)();

class CControlFactory {
public:
    static CControlFactory* GetInstance();
    // Names are compared without regard to case; a tag "X" also finds "CXUI".
    void RegistControl(const QString& className, CreateControlFn create);
    CControlUI* CreateControl(const QString& className) const;

private:
    QHash<QString, CreateControlFn> m_factories;
};

class CDialogBuilder {
public:
    // skin: a file name (relative to the resource folder) or XML text starting with '<'.
    // With a manager whose window has no tree yet, the <Window> element sets its size,
    // caption and corners; its <Font> and <Default> elements always go to the manager.
    CControlUI* Create(const QString& skin, const QString& type = {},
                       IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    const QString& GetLastError() const { return m_error; }

    // "a=\"1\" b=\"x\"" into pairs; false for text that is not such a list.
    static bool ParseAttributeList(const QString& text, AttributeList& out);

private:
    QString m_error;
};

} // namespace velqor::dui
