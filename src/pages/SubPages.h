#pragma once

// The settings, button and macro sub-pages of a device page, as the main window's skin makes
// them from the tags "MS_<n>_DPI", "MS_<n>_Keys", "MS_<n>_Light", "MS_<n>_Performance",
// "MS_<n>_Macro" and "MS_<n>_OLED". One class per kind serves every model; the named types
// CMS_<n>_DPIUI … only fix the kind and the model.

#include "buttons/KeysPage.h"
#include "macros/MacroPage.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"
#include "settings/DpiPage.h"
#include "settings/LightPage.h"
#include "settings/OledPage.h"
#include "settings/PerformancePage.h"
#include "settings/SubPageFrame.h"
#include "settings/WorkModePage.h"
#include "settings/XyDpiPage.h"

#include <type_traits>

namespace velqor {

template <SubPageKind Kind>
struct SubPageBase {
    using Type = SubPageUI;
};
template <>
struct SubPageBase<SubPageKind::Keys> {
    using Type = KeysPageUI;
};
template <>
struct SubPageBase<SubPageKind::Macro> {
    using Type = MacroPageUI;
};

template <SubPageKind PageKind, int Number>
class ModelSubPage final : public SubPageBase<PageKind>::Type {
public:
    ModelSubPage()
        : SubPageBase<PageKind>::Type(PageKind, velqor::Model(Number)) {}
};

// The DPI page of a model: with an X/Y pair per level where the model has separate axes.
template <int Number>
using DpiPageOf = std::conditional_t<velqor::Model(Number).hasXyDpi, XyDpiPageUI, DpiPageUI>;

template <int Number>
class ModelSubPage<SubPageKind::Dpi, Number> final : public DpiPageOf<Number> {
public:
    ModelSubPage()
        : DpiPageOf<Number>(velqor::Model(Number)) {}
};

template <int Number>
class ModelSubPage<SubPageKind::Light, Number> final : public LightPageUI {
public:
    ModelSubPage()
        : LightPageUI(velqor::Model(Number)) {}
};

// The performance page of a model: with work modes where the model has their rate groups.
template <int Number>
using PerformancePageOf = std::conditional_t<velqor::Model(Number).rateGroups.office != 0,
                                             WorkModePageUI, PerformancePageUI>;

template <int Number>
class ModelSubPage<SubPageKind::Performance, Number> final : public PerformancePageOf<Number> {
public:
    ModelSubPage()
        : PerformancePageOf<Number>(velqor::Model(Number)) {}
};

template <int Number>
class ModelSubPage<SubPageKind::Oled, Number> final : public OledPageUI {
public:
    ModelSubPage()
        : OledPageUI(velqor::Model(Number)) {}
};

// A new sub-page for a skin tag (compared without regard to case), or null.
dui::CControlUI* CreateSubPage(const QString& className);

#define VELQOR_SUBPAGE_NAMES(n)                                                                    \
    using CMS_##n##_DPIUI = ModelSubPage<SubPageKind::Dpi, n>;                                     \
    using CMS_##n##_KeysUI = ModelSubPage<SubPageKind::Keys, n>;                                   \
    using CMS_##n##_LightUI = ModelSubPage<SubPageKind::Light, n>;                                 \
    using CMS_##n##_PerformanceUI = ModelSubPage<SubPageKind::Performance, n>;                     \
    using CMS_##n##_MacroUI = ModelSubPage<SubPageKind::Macro, n>;
VELQOR_SUBPAGE_NAMES(1)
VELQOR_SUBPAGE_NAMES(2)
VELQOR_SUBPAGE_NAMES(3)
VELQOR_SUBPAGE_NAMES(4)
VELQOR_SUBPAGE_NAMES(5)
VELQOR_SUBPAGE_NAMES(6)
VELQOR_SUBPAGE_NAMES(7)
VELQOR_SUBPAGE_NAMES(8)
VELQOR_SUBPAGE_NAMES(9)
VELQOR_SUBPAGE_NAMES(10)
VELQOR_SUBPAGE_NAMES(11)
#undef VELQOR_SUBPAGE_NAMES
using CMS_2_OLEDUI = ModelSubPage<SubPageKind::Oled, 2>;
using CMS_11_OLEDUI = ModelSubPage<SubPageKind::Oled, 11>;

} // namespace velqor
