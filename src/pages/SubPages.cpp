/*
 * Turns a skin tag into a new sub-page object. The compiler builds a table of creator functions,
 * one row per model and one column per page kind; CreateSubPage compares the tag with each model's
 * own tags and calls the function in the matching cell.
 */
#include "pages/SubPages.h"

#include <array>
#include <utility>

namespace velqor {

namespace {

using CreateFn = dui::CControlUI* (*)();

template <int Number, std::size_t... Kinds>
constexpr std::array<CreateFn, kSubPageKindCount> ModelCreators(std::index_sequence<Kinds...>) {
    return {+[]() -> dui::CControlUI* {
        return new ModelSubPage<static_cast<SubPageKind>(Kinds), Number>();
    }...};
}

template <std::size_t... Indices>
constexpr auto AllCreators(std::index_sequence<Indices...>) {
    return std::array<std::array<CreateFn, kSubPageKindCount>, kModelCount>{
        ModelCreators<static_cast<int>(Indices) + 1>(
            std::make_index_sequence<kSubPageKindCount>())...};
}

constexpr auto kCreators = AllCreators(std::make_index_sequence<kModelCount>());

} // namespace

dui::CControlUI* CreateSubPage(const QString& className) {
    for (const ModelDescriptor& model : kModelTable) {
        for (int k = 0; k < kSubPageKindCount; ++k) {
            // An empty tag is skipped, so an empty class name matches no page. Model numbers start
            // at 1 and table rows at 0, so model 3 uses row 2.
            const QString tag = SubPageTag(static_cast<SubPageKind>(k), model);
            if (!tag.isEmpty() && tag.compare(className, Qt::CaseInsensitive) == 0)
                return kCreators[static_cast<std::size_t>(model.number - 1)]
                                [static_cast<std::size_t>(k)]();
        }
    }
    return nullptr;
}

} // namespace velqor
