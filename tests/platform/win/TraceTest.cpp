/*
 * Checks that Trace formats like printf, drops a trailing line break and stays silent until its
 * logging category is enabled.
 */
#include "platform/win/Trace.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace velqor::win::test {
namespace {

// Global because a Qt message handler is a plain function and cannot carry state.
QStringList traced;

void Capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, "velqor.trace") == 0) {
        traced << message;
    }
}

TEST(Trace, WritesPrintfLinesOnlyWhenEnabled) {
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    Trace("hidden %d", 1);
    QLoggingCategory::setFilterRules(QStringLiteral("velqor.trace.debug=true"));
    Trace("handle = %x\n", 0x1f);
    Trace("ilen = %d\r\n", 6);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    EXPECT_EQ(traced, (QStringList{"handle = 1f", "ilen = 6"}));
}

} // namespace
} // namespace velqor::win::test
