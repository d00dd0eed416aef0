#include "platform/dui/DialogBuilder.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/Button.h"
#include "platform/dui/ColorPalette.h"
#include "platform/dui/Container.h"
#include "platform/dui/Edit.h"
#include "platform/dui/Label.h"
#include "platform/dui/List.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Slider.h"

#include <QFile>
#include <QXmlStreamReader>
#include <memory>

namespace velqor::dui {

namespace {

template <class T>
CControlUI* Make() {
    return new T;
}

const QHash<QString, CreateControlFn>& StandardControls() {
    static const QHash<QString, CreateControlFn> table = {
        {QStringLiteral("control"), &Make<CControlUI>},
        {QStringLiteral("container"), &Make<CContainerUI>},
        {QStringLiteral("verticallayout"), &Make<CVerticalLayoutUI>},
        {QStringLiteral("horizontallayout"), &Make<CHorizontalLayoutUI>},
        {QStringLiteral("tablayout"), &Make<CTabLayoutUI>},
        {QStringLiteral("label"), &Make<CLabelUI>},
        {QStringLiteral("text"), &Make<CTextUI>},
        {QStringLiteral("button"), &Make<CButtonUI>},
        {QStringLiteral("option"), &Make<COptionUI>},
        {QStringLiteral("checkbox"), &Make<CCheckBoxUI>},
        {QStringLiteral("edit"), &Make<CEditUI>},
        {QStringLiteral("richedit"), &Make<CRichEditUI>},
        {QStringLiteral("progress"), &Make<CProgressUI>},
        {QStringLiteral("slider"), &Make<CSliderUI>},
        {QStringLiteral("combo"), &Make<CComboUI>},
        {QStringLiteral("list"), &Make<CListUI>},
        {QStringLiteral("listlabelelement"), &Make<CListLabelElementUI>},
        {QStringLiteral("listcontainerelement"), &Make<CListContainerElementUI>},
        {QStringLiteral("colorpalette"), &Make<CColorPaletteUI>},
    };
    return table;
}

class Builder {
public:
    Builder(QXmlStreamReader& xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager)
        : m_xml(xml)
        , m_callback(callback)
        , m_manager(manager) {}

    CControlUI* Run();
    QString error;

private:
    bool Fail(const QString& message) {
        if (error.isEmpty())
            error = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(message);
        m_xml.raiseError(message);
        return false;
    }
    bool ReadWindow(bool applyWindow);
    bool ReadFont();
    bool ReadDefault();
    std::unique_ptr<CControlUI> ReadControl();
    bool Apply(CControlUI* control, const QString& tag, const QString& name, const QString& value);
    CControlUI* Create(const QString& tag, const QString& key);
    // Tags lower-cased once per distinct tag.
    const QString& KeyOf(const QString& tag);
    QHash<QString, QString> m_keys;

    QXmlStreamReader& m_xml;
    IDialogBuilderCallback* m_callback;
    CPaintManagerUI* m_manager;
    QHash<QString, AttributeList> m_defaults;
    std::unique_ptr<CControlUI> m_root;
};

CControlUI* Builder::Create(const QString& tag, const QString& key) {
    const auto it = StandardControls().constFind(key);
    if (it != StandardControls().constEnd())
        return (*it)();
    if (CControlUI* c = CControlFactory::GetInstance()->CreateControl(tag))
        return c;
    if (m_callback)
        return m_callback->CreateControl(tag);
    return nullptr;
}

bool Builder::Apply(CControlUI* control, const QString& tag, const QString& name,
                    const QString& value) {
    if (control->SetAttribute(name, value))
        return true;
    return Fail(
        QStringLiteral("unknown attribute or bad value %1=\"%2\" on <%3>").arg(name, value, tag));
}

const QString& Builder::KeyOf(const QString& tag) {
    auto it = m_keys.find(tag);
    if (it == m_keys.end())
        it = m_keys.insert(tag, tag.toLower());
    return *it;
}

std::unique_ptr<CControlUI> Builder::ReadControl() {
    const QString tag = m_xml.name().toString();
    const QString key = KeyOf(tag);
    std::unique_ptr<CControlUI> control(Create(tag, key));
    if (!control) {
        Fail(QStringLiteral("unknown control class <%1>").arg(tag));
        return nullptr;
    }
    const AttributeList* defaults = nullptr;
    const auto local = m_defaults.constFind(key);
    if (local != m_defaults.constEnd())
        defaults = &*local;
    else if (m_manager)
        defaults = m_manager->GetDefaultAttributeList(key);
    if (defaults) {
        for (const auto& [name, value] : *defaults) {
            if (!Apply(control.get(), tag, name, value))
                return nullptr;
        }
    }
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute& a : attributes) {
        if (!Apply(control.get(), tag, a.name().toString(), a.value().toString()))
            return nullptr;
    }
    auto* container =
        static_cast<IContainerUI*>(control->GetInterface(QStringLiteral("IContainer")));
    while (m_xml.readNextStartElement()) {
        if (!container) {
            Fail(QStringLiteral("<%1> cannot hold <%2>").arg(tag, m_xml.name()));
            return nullptr;
        }
        std::unique_ptr<CControlUI> child = ReadControl();
        if (!child)
            return nullptr;
        container->Add(child.release());
    }
    if (m_xml.hasError())
        return nullptr;
    return control;
}

bool Builder::ReadFont() {
    const auto attrs = m_xml.attributes();
    QFont font = CPaintManagerUI::DefaultFont();
    int id = -1;
    bool shared = false;
    bool isDefault = false;
    for (const QXmlStreamAttribute& a : std::as_const(attrs)) {
        const QStringView n = a.name();
        const QString v = a.value().toString();
        std::optional<bool> b;
        if (n == QLatin1String("id")) {
            const auto i = ParseInt(v);
            if (!i)
                return Fail(QStringLiteral("bad font id \"%1\"").arg(v));
            id = *i;
        } else if (n == QLatin1String("name")) {
            font.setFamilies(v.split(u',', Qt::SkipEmptyParts));
        } else if (n == QLatin1String("size")) {
            const auto i = ParseInt(v);
            if (!i || *i <= 0)
                return Fail(QStringLiteral("bad font size \"%1\"").arg(v));
            font.setPixelSize(*i);
        } else if (n == QLatin1String("bold") && (b = ParseBool(v))) {
            font.setWeight(*b ? QFont::DemiBold : QFont::Normal);
        } else if (n == QLatin1String("weight")) {
            const auto i = ParseInt(v);
            if (!i || *i < 1 || *i > 1000)
                return Fail(QStringLiteral("bad font weight \"%1\"").arg(v));
            font.setWeight(static_cast<QFont::Weight>(*i));
        } else if (n == QLatin1String("italic") && (b = ParseBool(v))) {
            font.setItalic(*b);
        } else if (n == QLatin1String("underline") && (b = ParseBool(v))) {
            font.setUnderline(*b);
        } else if (n == QLatin1String("shared") && (b = ParseBool(v))) {
            shared = *b;
        } else if (n == QLatin1String("default") && (b = ParseBool(v))) {
            isDefault = *b;
        } else {
            return Fail(
                QStringLiteral("unknown attribute or bad value %1=\"%2\" on <Font>").arg(n, v));
        }
    }
    if (id < 0 && !isDefault)
        return Fail(QStringLiteral("<Font> needs an id"));
    if (m_manager)
        m_manager->AddFont(id, font, shared, isDefault);
    m_xml.skipCurrentElement();
    return true;
}

bool Builder::ReadDefault() {
    const QString name = m_xml.attributes().value(QLatin1String("name")).toString();
    const QString value = m_xml.attributes().value(QLatin1String("value")).toString();
    AttributeList list;
    if (name.isEmpty() || !CDialogBuilder::ParseAttributeList(value, list))
        return Fail(QStringLiteral("<Default> needs a name and a value of attributes"));
    m_defaults.insert(name.toLower(), list);
    if (m_manager)
        m_manager->AddDefaultAttributeList(name, std::move(list));
    m_xml.skipCurrentElement();
    return true;
}

bool Builder::ReadWindow(bool applyWindow) {
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView n = a.name();
        const QString v = a.value().toString();
        bool ok = true;
        if (n == QLatin1String("size")) {
            const auto s = ParseSize(v);
            ok = s.has_value();
            if (ok && applyWindow)
                m_manager->SetInitSize(*s);
        } else if (n == QLatin1String("caption")) {
            const auto c = ParseFour(v);
            ok = c.has_value();
            if (ok && applyWindow)
                m_manager->SetCaptionRect(*c);
        } else if (n == QLatin1String("roundcorner")) {
            const auto r = ParseInt(v);
            ok = r.has_value();
            if (ok && applyWindow)
                m_manager->SetRoundCorner(*r);
        } else if (n == QLatin1String("defaultfontcolor") ||
                   n == QLatin1String("disabledfontcolor")) {
            const auto c = ParseColor(v);
            ok = c.has_value();
            if (ok && m_manager) {
                if (n == QLatin1String("defaultfontcolor"))
                    m_manager->SetDefaultFontColor(*c);
                else
                    m_manager->SetDefaultDisabledColor(*c);
            }
        } else {
            ok = false;
        }
        if (!ok)
            return Fail(
                QStringLiteral("unknown attribute or bad value %1=\"%2\" on <Window>").arg(n, v));
    }
    while (m_xml.readNextStartElement()) {
        const QStringView n = m_xml.name();
        if (n.compare(u"Font", Qt::CaseInsensitive) == 0) {
            if (!ReadFont())
                return false;
        } else if (n.compare(u"Default", Qt::CaseInsensitive) == 0) {
            if (!ReadDefault())
                return false;
        } else {
            if (m_root)
                return Fail(QStringLiteral("<Window> holds more than one root control"));
            m_root = ReadControl();
            if (!m_root)
                return false;
        }
    }
    return !m_xml.hasError();
}

CControlUI* Builder::Run() {
    if (!m_xml.readNextStartElement()) {
        Fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("empty skin"));
        return nullptr;
    }
    if (m_xml.name().compare(u"Window", Qt::CaseInsensitive) == 0) {
        const bool applyWindow = m_manager && !m_manager->GetRoot();
        if (!ReadWindow(applyWindow))
            return nullptr;
        if (!m_root) {
            Fail(QStringLiteral("<Window> holds no control"));
            return nullptr;
        }
    } else {
        m_root = ReadControl();
        if (!m_root)
            return nullptr;
    }
    // The rest of the document must be well formed too.
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        if (m_xml.isStartElement()) {
            Fail(QStringLiteral("content after the root element"));
            return nullptr;
        }
    }
    if (m_xml.hasError()) {
        Fail(m_xml.errorString());
        return nullptr;
    }
    return m_root.release();
}

} // namespace

CControlFactory* CControlFactory::GetInstance() {
    static CControlFactory factory;
    return &factory;
}

void CControlFactory::RegistControl(const QString& className, CreateControlFn create) {
    m_factories.insert(className.toLower(), create);
}

CControlUI* CControlFactory::CreateControl(const QString& className) const {
    const QString key = className.toLower();
    auto it = m_factories.constFind(key);
    if (it == m_factories.constEnd())
        it = m_factories.constFind(QLatin1Char('c') + key + QLatin1String("ui"));
    return it == m_factories.constEnd() ? nullptr : (*it)();
}

bool CDialogBuilder::ParseAttributeList(const QString& text, AttributeList& out) {
    out.clear();
    QXmlStreamReader xml(QStringLiteral("<a ") + text + QStringLiteral("/>"));
    if (!xml.readNextStartElement())
        return false;
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute& a : attributes)
        out.emplace_back(a.name().toString(), a.value().toString());
    xml.readNext();
    return !xml.hasError();
}

CControlUI* CDialogBuilder::Create(const QString& skin, const QString&,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    m_error.clear();
    QByteArray data;
    QString source = QStringLiteral("(text)");
    if (skin.trimmed().startsWith(u'<')) {
        data = skin.toUtf8();
    } else {
        source = skin;
        QFile file(CResourceManager::GetInstance().ResolvePath(skin));
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("skin %1: the file cannot be opened").arg(skin);
            qCWarning(lcDui).noquote() << m_error;
            return nullptr;
        }
        data = file.readAll();
    }
    QXmlStreamReader xml(data);
    Builder builder(xml, callback, manager);
    CControlUI* root = builder.Run();
    if (!root) {
        const QString why =
            !builder.error.isEmpty()
                ? builder.error
                : QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        m_error = QStringLiteral("skin %1 %2").arg(source, why);
        qCWarning(lcDui).noquote() << m_error;
        return nullptr;
    }
    if (parent) {
        auto* container =
            static_cast<IContainerUI*>(parent->GetInterface(QStringLiteral("IContainer")));
        if (container)
            container->Add(root);
    }
    return root;
}

} // namespace velqor::dui
