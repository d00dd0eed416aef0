#include "macros/MacroPageFixture.h"
