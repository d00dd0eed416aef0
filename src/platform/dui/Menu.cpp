/*
 * Shows a popup menu built from XML and reports the clicked row to the window that opened it. Init
 * creates the window, ResizeMenu fits it to its rows and the screen, and then it is shown. A click
 * arrives in Notify, which copies the row's data into a heap MenuCmd, posts its address as
 * WM_MENU_COMMAND and closes the menu. The receiver then owns that record and takes it over with
 * AdoptMenuCommand.
 */
#include "platform/dui/Menu.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/Render.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

namespace velqor::dui {

// Call once per message: the returned pointer deletes the record, so a second call with the same
// wParam would free it twice.
std::unique_ptr<MenuCmd> AdoptMenuCommand(WPARAM wParam) {
    return std::unique_ptr<MenuCmd>(reinterpret_cast<MenuCmd*>(wParam));
}

// Frees a record by hand; it must not be one that AdoptMenuCommand has already taken over.
void CPaintManagerUI::DeletePtr(MenuCmd* record) {
    delete record;
}

CMenuUI::CMenuUI() {
    m_dwBackColor = 0xFF1E2129;
    m_dwBorderColor = 0xFF343945;
    m_nBorderSize = 1;
    m_nBorderRound = 8;
    m_rcInset = QMargins(5, 5, 5, 5);
    m_cxyFixed.setWidth(200);
}

QString CMenuUI::GetClass() const {
    return QStringLiteral("MenuUI");
}

void* CMenuUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Menu"))
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

CMenuElementUI::CMenuElementUI() {
    m_cxyFixed.setHeight(32);
    m_dwHotBkColor = 0xFF2C313C;
    m_nBorderRound = 5;
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    // The left 36 leave room for the icon square of PaintStatusImage: 10 before it, 16 for the
    // icon and 10 up to the text.
    m_rcTextPadding = QMargins(36, 0, 12, 0);
}

QString CMenuElementUI::GetClass() const {
    return QStringLiteral("MenuElementUI");
}

// The result is a void pointer to CMenuElementUI, so a caller must cast it back to exactly that
// type, as Notify does.
void* CMenuElementUI::GetInterface(const QString& name) {
    if (name == QLatin1String("MenuElement"))
        return this;
    return CButtonUI::GetInterface(name);
}

void CMenuElementUI::SetChecked(bool on) {
    m_checked = on;
    Invalidate();
}

bool CMenuElementUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("icon")) {
        m_icon = value;
        return true;
    }
    if (name == QLatin1String("checked")) {
        const auto b = ParseBool(value);
        // An unreadable value is refused and leaves the check state as it was.
        if (!b)
            return false;
        m_checked = *b;
        return true;
    }
    return CButtonUI::ApplyAttribute(name, value);
}

void CMenuElementUI::PaintStatusImage(QPainter& painter) {
    CButtonUI::PaintStatusImage(painter);
    // A 16 by 16 square centred on the row's height; the tick is drawn in the same square, over
    // any icon.
    const QRect icon(m_rcItem.left() + 10, m_rcItem.center().y() - 8, 16, 16);
    if (!m_icon.isEmpty())
        PaintImage(painter, m_icon, icon);
    if (m_checked) {
        // Save and restore keep the tick's pen and antialiasing from leaking into whatever is
        // painted next.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(
            QPen(QColor(0xE3, 0x70, 0x04), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(icon.left() + 3, icon.center().y());
        tick.lineTo(icon.left() + 7, icon.bottom() - 3);
        tick.lineTo(icon.right() - 2, icon.top() + 4);
        painter.drawPath(tick);
        painter.restore();
    }
}

CMenuWnd::CMenuWnd() {
    SetPopupWindow(true);
}

CMenuWnd::~CMenuWnd() {
    if (GetHWND())
        DestroyWindow();
}

QString CMenuWnd::GetWindowClassName() const {
    return QStringLiteral("MenuWnd");
}

CControlUI* CMenuWnd::CreateControl(const QString& className) {
    if (className.compare(u"Menu", Qt::CaseInsensitive) == 0)
        return new CMenuUI;
    if (className.compare(u"MenuElement", Qt::CaseInsensitive) == 0)
        return new CMenuElementUI;
    return nullptr;
}

void CMenuWnd::Init(CMenuElementUI*, const QString& xml, QPoint point, CPaintManagerUI* mainManager,
                    void*, DWORD alignment) {
    // Lets the same object be opened again: a window left from an earlier call goes before a new
    // one is made.
    if (GetHWND())
        DestroyWindow();
    m_xml = xml;
    m_point = point;
    m_alignment = alignment;
    // Without a manager there is no receiver, and a click then only closes the menu.
    m_receiver = mainManager ? mainManager->GetPaintWindow() : nullptr;
    Create(nullptr, QString(), WS_POPUP, WS_EX_TOOLWINDOW);
    ResizeMenu();
    ShowWindow(true, true);
}

// Needs the window and its root control, so it runs after Create. The height is the sum of the
// inset, the visible rows with their own padding, and the gaps between rows: with an inset of 5
// and three rows of 32 without padding it is 10 + 96 = 106.
void CMenuWnd::ResizeMenu() {
    QWidget* widget = GetWidget();
    CControlUI* root = m_pm.GetRoot();
    if (!widget || !root)
        return;
    int height = 0;
    int width = root->GetFixedWidth() > 0 ? root->GetFixedWidth() : 200;
    if (auto* menu = static_cast<CContainerUI*>(root->GetInterface(QStringLiteral("Container")))) {
        height = menu->GetInset().top() + menu->GetInset().bottom();
        for (int i = 0; i < menu->GetCount(); ++i) {
            CControlUI* item = menu->GetItemAt(i);
            if (item->IsOwnVisible())
                height +=
                    item->GetFixedHeight() + item->GetPadding().top() + item->GetPadding().bottom();
        }
        height += qMax(0, menu->GetCount() - 1) * menu->GetChildPadding();
    }
    QPoint at = m_point;
    // The point is the corner the menu grows from: with right alignment, x 500 and width 200 put
    // the left edge at 300.
    if (m_alignment & eMenuAlignment_Right)
        at.rx() -= width;
    if (m_alignment & eMenuAlignment_Bottom)
        at.ry() -= height;
    QRect r(at, QSize(width, height));
    // The screen is picked by the requested point, not by the shifted rectangle; a point on no
    // screen falls back to the primary one.
    if (QScreen* screen = QGuiApplication::screenAt(m_point) ? QGuiApplication::screenAt(m_point)
                                                             : QGuiApplication::primaryScreen())
        r = MoveInside(r, screen->availableGeometry());
    widget->setAttribute(Qt::WA_TranslucentBackground);
    m_pm.SetRoundCorner(root->GetBorderRound());
    widget->setGeometry(r);
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    if (msg.sType != QLatin1String(DUI_MSGTYPE_CLICK))
        return;
    auto* item =
        static_cast<CMenuElementUI*>(msg.pSender->GetInterface(QStringLiteral("MenuElement")));
    if (!item)
        return;
    auto record = std::make_unique<MenuCmd>();
    record->szName = item->GetName();
    record->szUserData = item->GetUserData();
    record->szText = item->GetText();
    record->bChecked = item->GetChecked();
    // Ownership passes on only once the message is posted; otherwise the unique_ptr still frees
    // the record when Notify returns.
    if (m_receiver &&
        win::PostMessage(m_receiver, WM_MENU_COMMAND, reinterpret_cast<WPARAM>(record.get()), 0))
        record.release();
    Close(0);
}

} // namespace velqor::dui
