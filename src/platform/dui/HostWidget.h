#pragma once

// The Qt widget that shows one window's control tree: it paints through the paint manager,
// hands it the mouse, wheel and keys, shows tooltips, drags a frameless window by its caption
// and lays a QLineEdit over the edit control that has the focus.

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace velqor::dui {

class CPaintManagerUI;
class CEditUI;
class CWindowWnd;

class DuiHostWidget : public QWidget {
public:
    DuiHostWidget(CWindowWnd* window, CPaintManagerUI* manager, QWidget* parent,
                  Qt::WindowFlags flags);
    ~DuiHostWidget() override;

    CPaintManagerUI* Manager() const { return m_manager; }
    // Called by the window before it destroys the widget.
    void Detach();

    void ShowLineEdit(CEditUI* edit);
    void HideLineEdit(CEditUI* edit);
    // The control is going away: drop the line edit without touching it.
    void ForgetEdit(const void* control);
    QLineEdit* LineEdit() const { return m_lineEdit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Press(QMouseEvent* event, bool doubleClick);

    CWindowWnd* m_window;
    CPaintManagerUI* m_manager;
    QLineEdit* m_lineEdit = nullptr;
    CEditUI* m_editing = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

} // namespace velqor::dui
