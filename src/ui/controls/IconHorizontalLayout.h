#pragma once

// A horizontal layout that draws an icon centred over itself, when it has one.

#include "platform/dui/Container.h"

#include <QIcon>

namespace velqor {

class CIconHorizontalLayoutUI : public dui::CHorizontalLayoutUI {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetIcon(const QIcon& icon);

protected:
    void PaintText(QPainter& painter) override;

private:
    QIcon icon_;
};

} // namespace velqor
