#pragma once

#include "band/handoff/HandoffClient.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

// The band's way to the main program: find voxdesk on the hand-off socket,
// start it when absent and wait for it while the host goes on answering the
// browser, then hand texts and messages over.
namespace tw::band {

inline const QString kMainProgramDidNotRun = QStringLiteral("Main program did not run!");
inline constexpr int kMainProgramWaitMs = 20000;

// voxdesk beside this program, else in the installed bin folder.
QString mainProgramPath();

class MainProgramLink : public QObject
{
    Q_OBJECT

public:
    MainProgramLink(QString socketPath, QString programPath, int waitMs = kMainProgramWaitMs,
                    QObject* parent = nullptr);

    // EnsureMainProgram: connects at once when voxdesk listens; otherwise
    // starts it with `arguments` and tries again every few milliseconds
    // until waitMs have passed since the start. `done` runs on this thread
    // with the outcome; a second call while one waits joins it.
    void ensure(const QStringList& arguments, std::function<void(bool found)> done);
    bool waiting() const { return m_timer.isActive(); }

    // The last main window found. Messages to it are lost without a word
    // when it has gone since (and no new one listens).
    bool connected();
    // SendTextToMain: the payload with its code, returned once handled.
    bool sendText(quint32 code, const QString& text);
    // A message whose reply the caller reads; nothing when none came.
    std::optional<handoff::Frame> query(quint32 message);
    bool sendMessage(quint32 message);

private:
    void poll();
    void finish(bool found);

    QString m_socketPath;
    QString m_programPath;
    int m_waitMs;
    handoff::HandoffClient m_client;
    QTimer m_timer;
    QElapsedTimer m_started;
    QList<std::function<void(bool)>> m_waiters;
};

} // namespace tw::band
