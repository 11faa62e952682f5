#pragma once

#include <QObject>

namespace tw {

// The three reactions both voice drivers report, plus the attribute change
// a kind-4 engine makes by itself. Always emitted on the owning thread.
class SpeechEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void speechStarted();
    // A driver reports length -1 when the engine does not say (kind 4); the
    // engine layer passes every word on with its length.
    void wordReached(int offset, int length);
    void speechFinished();
    void attributesChanged();
};

} // namespace tw
