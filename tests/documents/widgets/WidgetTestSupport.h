#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>

class QTimer;
class QWidget;

namespace tw {
class DocumentList;
}

namespace testsupport {

// A small icon theme holding only "text-plain", so that a tab's icon shows
// whether the file-type icon or the generic one was chosen.
class TextPlainIconTheme
{
public:
    TextPlainIconTheme();
    ~TextPlainIconTheme();

private:
    QTemporaryDir m_dir;
    QStringList m_oldPaths;
    QString m_oldName;
};

// "generic" for our document icon, otherwise the theme name of the icon.
QString iconKind(const QIcon& icon);

// Checks what must hold after every document operation; returns what is
// wrong, or an empty string.
QString documentInvariantError(tw::DocumentList& list);

// Answers the modal dialogs a call opens: each step waits until the active
// modal widget has the step's object name, then acts on it.
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void(QWidget*)>;
    ModalDriver();
    void expect(const QString& objectName, Step step);
    bool allDone() const { return m_steps.empty(); }
    // Object names of the modal widgets seen, in order.
    QStringList seen() const { return m_seen; }

private:
    void poll();

    QTimer* m_timer;
    std::deque<std::pair<QString, Step>> m_steps;
    QStringList m_seen;
    QPointer<QWidget> m_lastHandled;
};

} // namespace testsupport
