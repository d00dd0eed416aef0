#pragma once

// A slider that writes a text on its thumb.

#include "platform/dui/Slider.h"

namespace velqor {

class CSliderTextUI : public dui::CSliderUI {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    QString GetText() const override;
    // Repaints only when the text changes.
    void SetText(const QString& text) override;
    // The text sits on the thumb.
    quint32 GetShownBkColor() const override { return kThumbColor; }

protected:
    void PaintText(QPainter& painter) override;

private:
    QString text_;
};

dui::CControlUI* CreateSliderTextUI();

} // namespace velqor
