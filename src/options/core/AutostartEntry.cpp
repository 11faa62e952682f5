/*
 * Creates, reads and removes an XDG autostart desktop entry that starts the program minimized. The
 * Exec value is built in three layers: the path is quoted as an Exec argument, '%' is doubled, and
 * the whole value is escaped as a desktop entry string. ReadAutostartExec() returns the first Exec
 * found in the [Desktop Entry] group, still in its escaped form. UpdateAutostartEntry() relies on
 * it to decide whether to write a new entry.
 */
#include "options/core/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tw {

namespace {

// Inside a quoted Exec argument these four need a backslash.
QString quoteExecArgument(const QString& argument)
{
    // For example, /opt/a$b becomes "/opt/a\$b".
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// A desktop entry value is itself escaped: backslash and control characters.
QString escapeEntryValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray entryContents(const QString& programPath)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tellwick\n"
                                        "Comment=Text-to-speech reader\n"
                                        "Exec=%1\n"
                                        "Icon=tellwick\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(AutostartExecValue(programPath));
    return text.toUtf8();
}

} // namespace

QString AutostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tellwick.desktop");
}

// The order matters: the backslashes added by the quoting are doubled by escapeEntryValue(). Thus
// "/opt/a\$b" is written as "/opt/a\\$b", and reading the entry removes exactly that layer again.
QString AutostartExecValue(const QString& programPath)
{
    QString exec = quoteExecArgument(programPath) + QStringLiteral(" /minimize");
    // '%' starts a field code in Exec, so a literal one is doubled: 50% becomes 50%%.
    exec.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return escapeEntryValue(exec);
}

QString ReadAutostartExec(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lines before any group header, and keys of other groups, are skipped until a [Desktop Entry]
    // header is seen.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        // equals > 0 rejects a line starting with '='. Localised keys such as Exec[de] do not
        // match "Exec".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec"))
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

AutostartResult UpdateAutostartEntry(bool login, const QString& programPath,
                                     const QString& entryPath)
{
    // An entry that is already missing counts as Removed.
    if (!login) {
        if (!QFileInfo::exists(entryPath) || QFile::remove(entryPath))
            return AutostartResult::Removed;
        return AutostartResult::Failed;
    }
    // An entry that cannot be read, or has no Exec, is replaced with a fresh one.
    if (!ReadAutostartExec(entryPath).isEmpty())
        return AutostartResult::LeftAlone;
    if (!QDir().mkpath(QFileInfo(entryPath).absolutePath()))
        return AutostartResult::Failed;
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return AutostartResult::Failed;
    file.write(entryContents(programPath));
    return file.commit() ? AutostartResult::Written : AutostartResult::Failed;
}

} // namespace tw
