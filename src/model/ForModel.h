#pragma once

// The named type of one model for a class that serves every model: Base built with model
// Number's descriptor, so that "CMS_9_Page" and its kin read as one class each.

#include "model/ModelTable.h"

namespace velqor {

template <class Base, int Number>
class ForModel final : public Base {
public:
    ForModel()
        : Base(velqor::Model(Number)) {}
};

} // namespace velqor
