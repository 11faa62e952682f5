/*
 * Asks the desktop whether a MIME type has an opener: a set $BROWSER answers for web pages,
 * otherwise the default that xdg-mime reports decides.
 */
#include "platform/shell/DesktopHandlers.h"

#include <QProcess>
#include <QStandardPaths>

namespace tw {

namespace {

constexpr int kQueryTimeLimitMs = 3000;

} // namespace

bool DesktopHasHandlerFor(const QString& mimeType)
{
    if (mimeType == QLatin1String("text/html") && !qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A stuck query is killed after three seconds and counts as no handler.
    if (!query.waitForFinished(kQueryTimeLimitMs)) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    // Blank output means no default is set.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace tw
