/*
 * Turns a parsed skin into a tree of controls. CDialogBuilder::Create gets the parsed tree from
 * inline text or a file and hands it to a Builder made for that one call, which walks the elements
 * recursively, creates a control for each and applies default and own attributes before the
 * children. Fonts, defaults and window settings go to the manager as they are read, so their place
 * in the skin matters. The first error ends the walk, frees the controls built so far and becomes
 * the message of the dialog builder.
 */
#include "platform/dui/DialogBuilder.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/Button.h"
#include "platform/dui/ColorPalette.h"
#include "platform/dui/Container.h"
#include "platform/dui/Edit.h"
#include "platform/dui/Label.h"
#include "platform/dui/List.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/SkinTree.h"
#include "platform/dui/Slider.h"

#include <QXmlStreamReader>
#include <memory>

namespace velqor::dui {

namespace {

// Gives each class a plain function of the same signature, so that constructors can be stored in a
// table. The caller owns the new object.
template <class T>
CControlUI* Make() {
    return new T;
}

const QHash<QString, CreateControlFn>& StandardControls() {
    // Keys are lower case and are matched against the element's key, not its tag as written. The
    // table is built on first use and shared from then on.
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

// State of a single build. Controls are held in unique_ptr until a container or the caller takes
// them, so leaving at any error frees the unfinished tree.
class Builder {
public:
    Builder(IDialogBuilderCallback* callback, CPaintManagerUI* manager)
        : m_callback(callback)
        , m_manager(manager) {}

    CControlUI* Run(const SkinElement& top);
    QString error;

private:
    bool Fail(const SkinElement& at, const QString& message) {
        // The first message is kept, as it names the place where things went wrong. The result is
        // false, so a reader can report and leave in one statement.
        if (error.isEmpty())
            error = QStringLiteral("line %1: %2").arg(at.line).arg(message);
        return false;
    }
    bool ReadWindow(const SkinElement& window, bool applyWindow);
    bool ReadFont(const SkinElement& element);
    bool ReadDefault(const SkinElement& element);
    std::unique_ptr<CControlUI> ReadControl(const SkinElement& element);
    bool Apply(CControlUI* control, const SkinElement& element, const QString& name,
               const QString& value);
    CControlUI* Create(const QString& tag, const QString& key);

    IDialogBuilderCallback* m_callback;
    CPaintManagerUI* m_manager;
    QHash<QString, AttributeList> m_defaults;
    std::unique_ptr<CControlUI> m_root;
};

CControlUI* Builder::Create(const QString& tag, const QString& key) {
    // Built-in classes come first, so a registered class or the callback cannot replace a standard
    // tag. The factory is next and the callback last; a null from the callback reaches ReadControl
    // as an unknown class.
    const auto it = StandardControls().constFind(key);
    if (it != StandardControls().constEnd())
        return (*it)();
    if (CControlUI* c = CControlFactory::GetInstance()->CreateControl(tag))
        return c;
    if (m_callback)
        return m_callback->CreateControl(tag);
    return nullptr;
}

bool Builder::Apply(CControlUI* control, const SkinElement& element, const QString& name,
                    const QString& value) {
    if (control->SetAttribute(name, value))
        return true;
    // The three texts are filled in by one call, so a percent sign followed by a digit inside a
    // skin value is not taken for another placeholder.
    return Fail(element, QStringLiteral("unknown attribute or bad value %1=\"%2\" on <%3>")
                             .arg(name, value, element.tag));
}

std::unique_ptr<CControlUI> Builder::ReadControl(const SkinElement& element) {
    std::unique_ptr<CControlUI> control(Create(element.tag, element.key));
    if (!control) {
        Fail(element, QStringLiteral("unknown control class <%1>").arg(element.tag));
        return nullptr;
    }
    const AttributeList* defaults = nullptr;
    // Defaults from this skin replace the manager's list for the same key as a whole; the two are
    // not merged. The manager's list is used just when the skin has none for that key.
    const auto local = m_defaults.constFind(element.key);
    if (local != m_defaults.constEnd())
        defaults = &*local;
    else if (m_manager)
        defaults = m_manager->GetDefaultAttributeList(element.key);
    if (defaults) {
        // Defaults are applied before the element's own attributes, so the element wins: a default
        // width of 80 followed by a width of 120 on the element ends as 120. A bad default is
        // reported at the line of the element that uses it.
        for (const auto& [name, value] : *defaults) {
            if (!Apply(control.get(), element, name, value))
                return nullptr;
        }
    }
    for (const auto& [name, value] : element.attributes) {
        if (!Apply(control.get(), element, name, value))
            return nullptr;
    }
    // The cast is valid only if GetInterface hands back an IContainerUI pointer under this name,
    // because the void pointer carries no type to check.
    auto* container =
        static_cast<IContainerUI*>(control->GetInterface(QStringLiteral("IContainer")));
    for (const SkinElement& childElement : element.children) {
        // Tested inside the loop, so a control that is no container is fine as long as it has no
        // children. The error points at the child's line.
        if (!container) {
            Fail(childElement,
                 QStringLiteral("<%1> cannot hold <%2>").arg(element.tag, childElement.tag));
            return nullptr;
        }
        std::unique_ptr<CControlUI> child = ReadControl(childElement);
        if (!child)
            return nullptr;
        // Ownership passes to the container here. The child is complete by now, with its
        // attributes and its own children in place.
        container->Add(child.release());
    }
    return control;
}

// Starts from the default font, so attributes that are left out keep its values. The element is
// checked in full even without a manager; the font is then simply not registered.
bool Builder::ReadFont(const SkinElement& element) {
    QFont font = CPaintManagerUI::DefaultFont();
    int id = -1;
    bool shared = false;
    bool isDefault = false;
    for (const auto& [n, v] : element.attributes) {
        std::optional<bool> b;
        if (n == QLatin1String("id")) {
            const auto i = ParseInt(v);
            if (!i)
                return Fail(element, QStringLiteral("bad font id \"%1\"").arg(v));
            id = *i;
        } else if (n == QLatin1String("name")) {
            // A comma-separated list gives fallback families in order, and empty entries are
            // dropped.
            font.setFamilies(v.split(u',', Qt::SkipEmptyParts));
        } else if (n == QLatin1String("size")) {
            const auto i = ParseInt(v);
            if (!i || *i <= 0)
                return Fail(element, QStringLiteral("bad font size \"%1\"").arg(v));
            font.setPixelSize(*i);
        } else if (n == QLatin1String("bold") && (b = ParseBool(v))) {
            font.setWeight(*b ? QFont::DemiBold : QFont::Normal);
        } else if (n == QLatin1String("weight")) {
            // The limits are the range QFont accepts for a weight. Since bold writes the same
            // property, whichever of the two comes later in the list decides.
            const auto i = ParseInt(v);
            if (!i || *i < 1 || *i > 1000)
                return Fail(element, QStringLiteral("bad font weight \"%1\"").arg(v));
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
                element,
                QStringLiteral("unknown attribute or bad value %1=\"%2\" on <Font>").arg(n, v));
        }
    }
    // A font needs an id of 0 or more unless it is the default one, which may be registered with
    // the initial -1.
    if (id < 0 && !isDefault)
        return Fail(element, QStringLiteral("<Font> needs an id"));
    if (m_manager)
        m_manager->AddFont(id, font, shared, isDefault);
    return true;
}

bool Builder::ReadDefault(const SkinElement& element) {
    QString name;
    QString value;
    for (const auto& [n, v] : element.attributes) {
        if (n == QLatin1String("name"))
            name = v;
        else if (n == QLatin1String("value"))
            value = v;
    }
    AttributeList list;
    // An empty value is accepted and gives an empty list; a missing name is not. Attributes other
    // than name and value are passed over without an error.
    if (name.isEmpty() || !CDialogBuilder::ParseAttributeList(value, list))
        return Fail(element, QStringLiteral("<Default> needs a name and a value of attributes"));
    // The local copy is stored before the list is moved to the manager, since the move may leave
    // it empty. The name is lowered to match element keys, and a second entry for the same name
    // replaces the first.
    m_defaults.insert(name.toLower(), list);
    if (m_manager)
        m_manager->AddDefaultAttributeList(name, std::move(list));
    return true;
}

bool Builder::ReadWindow(const SkinElement& window, bool applyWindow) {
    // Values are parsed even when they will not be applied, so a faulty skin is reported the same
    // way with or without a manager.
    for (const auto& [n, v] : window.attributes) {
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
            // The font colours depend on having a manager and not on applyWindow, so they also
            // take effect when a skin is loaded into a window that already has a root.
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
                window,
                QStringLiteral("unknown attribute or bad value %1=\"%2\" on <Window>").arg(n, v));
    }
    // Children are handled in document order. A default affects controls that come after it, and
    // the font branches apply to direct children of the window element alone.
    for (const SkinElement& child : window.children) {
        if (child.key == QLatin1String("font")) {
            if (!ReadFont(child))
                return false;
        } else if (child.key == QLatin1String("default")) {
            if (!ReadDefault(child))
                return false;
        } else {
            // A second control is refused before it is read. The first one is still held by m_root
            // and goes away with the Builder.
            if (m_root)
                return Fail(child, QStringLiteral("<Window> holds more than one root control"));
            m_root = ReadControl(child);
            if (!m_root)
                return false;
        }
    }
    return true;
}

CControlUI* Builder::Run(const SkinElement& top) {
    if (top.key == QLatin1String("window")) {
        // Size, caption and corner belong to the skin that fills an empty window. Once the manager
        // has a root, a further skin is treated as a part of that window and leaves them alone.
        const bool applyWindow = m_manager && !m_manager->GetRoot();
        if (!ReadWindow(top, applyWindow))
            return nullptr;
        if (!m_root) {
            Fail(top, QStringLiteral("<Window> holds no control"));
            return nullptr;
        }
    } else {
        // A skin may also begin directly with a control, without a window element around it.
        m_root = ReadControl(top);
        if (!m_root)
            return nullptr;
    }
    // The caller owns the tree from here on.
    return m_root.release();
}

} // namespace

CControlFactory* CControlFactory::GetInstance() {
    static CControlFactory factory;
    return &factory;
}

void CControlFactory::RegistControl(const QString& className, CreateControlFn create) {
    // Names are stored in lower case, so lookups ignore case. Registering the same name again
    // replaces the earlier function.
    m_factories.insert(className.toLower(), create);
}

CControlUI* CControlFactory::CreateControl(const QString& className) const {
    const QString key = className.toLower();
    auto it = m_factories.constFind(key);
    if (it == m_factories.constEnd())
        it = m_factories.constFind(QLatin1Char('c') + key + QLatin1String("ui"));
    return it == m_factories.constEnd() ? nullptr : (*it)();
}

// Wraps the text as the attributes of a small XML element, so quoting and entities follow XML
// rules and a repeated attribute is an error. Use the list only when the result is true, because
// it may already hold entries when a later error is found.
bool CDialogBuilder::ParseAttributeList(const QString& text, AttributeList& out) {
    out.clear();
    QXmlStreamReader xml(QStringLiteral("<a ") + text + QStringLiteral("/>"));
    if (!xml.readNextStartElement())
        return false;
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute& a : attributes)
        out.emplace_back(a.name().toString(), a.value().toString());
    // One more step past the start element, so that an error just behind the attributes is noticed
    // as well.
    xml.readNext();
    return !xml.hasError();
}

CControlUI* CDialogBuilder::Create(const QString& skin, const QString&,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    m_error.clear();
    std::shared_ptr<const SkinTree> tree;
    QString source = QStringLiteral("(text)");
    // Leading white space is ignored when telling inline skin text from a file name. Text that
    // starts with an angle bracket is parsed as it is; anything else is resolved as a path.
    if (skin.trimmed().startsWith(u'<')) {
        tree = ParseSkin(skin.toUtf8());
    } else {
        source = skin;
        tree = ParsedSkinFile(CResourceManager::GetInstance().ResolvePath(skin));
        if (!tree) {
            m_error = QStringLiteral("skin %1: the file cannot be opened").arg(skin);
            qCWarning(lcDui).noquote() << m_error;
            return nullptr;
        }
    }
    Builder builder(callback, manager);
    // The Builder is not run on a tree that failed to parse. The tree pointer stays in scope
    // during the run because the Builder works on references into it.
    CControlUI* root = tree->error.isEmpty() ? builder.Run(tree->root) : nullptr;
    if (!root) {
        m_error = QStringLiteral("skin %1 %2")
                      .arg(source, tree->error.isEmpty() ? builder.error : tree->error);
        qCWarning(lcDui).noquote() << m_error;
        return nullptr;
    }
    // A parent that implements IContainer receives the finished tree, so a failed build leaves the
    // parent unchanged. The root is returned as well, for the caller to work with.
    if (parent) {
        auto* container =
            static_cast<IContainerUI*>(parent->GetInterface(QStringLiteral("IContainer")));
        if (container)
            container->Add(root);
    }
    return root;
}

} // namespace velqor::dui
