#pragma once

// Drives a window the way a user does, for tests: clicks, hovers and types into controls
// found by name, through synthesised Qt mouse and key events sent to the window's widget
// (and to the line edit that an edit control shows while it has the focus).

#include <QList>
#include <QString>

namespace velqor::dui {

class CPaintManagerUI;
class CWindowWnd;

namespace driver {

// Lays the window out at its current size so that controls have their places.
void Layout(CPaintManagerUI& manager);
// False when the control is missing or not visible.
bool Click(CPaintManagerUI& manager, const QString& name);
bool DoubleClick(CPaintManagerUI& manager, const QString& name);
bool Hover(CPaintManagerUI& manager, const QString& name);
// Clicks the edit to give it the focus, then types text key by key.
bool Type(CPaintManagerUI& manager, const QString& name, const QString& text);
// A key to whatever has the keyboard focus in the window (the line edit while editing).
bool PressKey(CPaintManagerUI& manager, int key);
// Drags from the centre of a control by dx, dy in steps, releasing at the end.
bool Drag(CPaintManagerUI& manager, const QString& name, int dx, int dy);
bool Wheel(CPaintManagerUI& manager, const QString& name, int delta);
// Opens a combo box's drop-down by a click and clicks its row index.
bool ChooseComboItem(CPaintManagerUI& manager, const QString& name, int index);
// A shown text control whose text does not fit its box.
struct ClippedText {
    QString name;
    QString text;
    int textWidth = 0; // on one line, in the control's own font
    int boxWidth = 0;
    bool tooltipHasText = false; // the tooltip shows the whole text
    bool fromTextKey = false;    // the text is the language text of a key
};
// Lays the window out and lists its visible text controls that show their text cut.
QList<ClippedText> ClippedTexts(CPaintManagerUI& manager);
// A shown, enabled text control whose text colour stands out from its background by less
// than minRatio (the contrast ratio of the two colours' relative luminance, 1 … 21).
struct LowContrastText {
    QString name;
    QString text;
    quint32 textColor = 0;
    quint32 bkColor = 0;
    double ratio = 0;
};
QList<LowContrastText> LowContrastTexts(CPaintManagerUI& manager, double minRatio);
// The contrast ratio of two opaque colours.
double ContrastRatio(quint32 argb1, quint32 argb2);
// Paints the window into a PNG file.
bool GrabToPng(CWindowWnd& window, const QString& path);

} // namespace driver
} // namespace velqor::dui
