/*
 * Checks that an address is a strictly parsed https URL with a host, then passes it on
 * percent-encoded to a detached xdg-open.
 */
#include "platform/win/Browser.h"

#include "platform/win/Trace.h"

#include <QProcess>
#include <QUrl>

namespace velqor::win {

bool IsHttpsAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty() &&
           address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

bool OpenHttpsAddress(const QString& address) {
    if (!IsHttpsAddress(address)) {
        qCWarning(lcPlatform) << "refused to open" << address;
        return false;
    }
    const QString encoded = QUrl(address, QUrl::StrictMode).toString(QUrl::FullyEncoded);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {encoded});
}

} // namespace velqor::win
