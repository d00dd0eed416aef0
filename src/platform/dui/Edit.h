#pragma once

// Text entry: CEditUI and CRichEditUI. While an edit has the focus a real QLineEdit lies over
// it (typing, input methods, clipboard); the control raises "textchanged" as the user types,
// "return" on Enter, and the manager raises "setfocus" / "killfocus".
// From code, CEditUI::SetText is silent; CRichEditUI::SetText raises "textchanged" when the
// text changes, as the rich edit's change notification does.

#include "platform/dui/Label.h"

namespace velqor::dui {

class CEditUI : public CLabelUI {
public:
    CEditUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    bool IsFocusable() const override { return IsEnabled(); }
    bool IsCaptionDraggable() const override { return false; }
    void SetText(const QString& text) override;
    int GetMaxChar() const { return m_iMaxChar; }
    void SetMaxChar(int count);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool on);
    bool IsPasswordMode() const { return m_bPassword; }
    bool IsNumberOnly() const { return m_bNumberOnly; }
    const QString& GetPromptText() const { return m_sPrompt; }
    void SetSel(int start, int end);
    int GetSelStart() const { return m_selStart; }
    int GetSelEnd() const { return m_selEnd; }

    // From the line edit laid over the control.
    void OnUserEdited(const QString& text);
    void OnUserReturn();

    void DoEvent(TEventUI& event) override;
    bool ApplyAttribute(const QString& name, const QString& value) override;

protected:
    void PaintBkColor(QPainter& painter) override;
    void PaintText(QPainter& painter) override;

    int m_iMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPassword = false;
    bool m_bNumberOnly = false;
    QString m_sPrompt;
    quint32 m_dwNativeBkColor = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
};

class CRichEditUI : public CEditUI {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetText(const QString& text) override;
};

} // namespace velqor::dui
