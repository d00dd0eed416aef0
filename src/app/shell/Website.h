#pragma once

// The product web page that the website button opens; set when the program is built.

#include <QString>

namespace velqor {

inline const QString kWebsiteAddress = QStringLiteral(VELQOR_WEBSITE_ADDRESS);

} // namespace velqor
