#pragma once

#include "band/host/BandSpeech.h"
#include "band/host/MainProgramLink.h"
#include "band/host/NativePort.h"
#include "export/settings/OutputChoices.h"

#include <QJsonObject>
#include <QObject>
#include <optional>

namespace tw::band {

class BandRenderHost;

// One request from the extension: its number (echoed as "re") and body.
struct BandRequest
{
    std::optional<qint64> id;
    QJsonObject body;
};

// lumbra: the band's tool bar commands, driven by the extension's messages
// (see BandMessages.h). Every request type is routed through one table to
// its handler; what the band delegates in protected mode goes to voxdesk.
class LumbraHost : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int inputFd = 0;
        int outputFd = 1;
        QString socketPath;  // the hand-off socket
        QString mainProgram; // voxdesk
        int mainProgramWaitMs = kMainProgramWaitMs;
    };

    explicit LumbraHost(Options options, QObject* parent = nullptr);
    ~LumbraHost() override;

    // Starts reading; the application ends (exit code 0) with the input.
    void start();

    using Handler = void (LumbraHost::*)(const BandRequest&);
    struct Route
    {
        const QString* type;
        Handler handler;
    };

private:
    void onMessage(const QByteArray& json);
    void onEndOfInput();
    void quitWhenIdle(int exitCode);

    void OnHello(const BandRequest& request);
    void OnGetVoices(const BandRequest& request);
    void OnSetVoice(const BandRequest& request);
    void OnSpeak(const BandRequest& request);
    void OnPause(const BandRequest& request);
    void OnStop(const BandRequest& request);
    void OnGetOutput(const BandRequest& request);
    void OnSetOutput(const BandRequest& request);
    void OnRender(const BandRequest& request);
    void OnLaunchMain(const BandRequest& request);
    void OnPing(const BandRequest& request);

    // Replies: each carries "re" when the request had an id.
    void reply(const BandRequest& request, const QString& type, QJsonObject fields = {});
    void replyDone(const BandRequest& request, bool ok, QJsonObject fields = {});
    void replyError(const BandRequest& request, const QString& code, const QString& text);
    void showMessage(const BandRequest& request, bool error, const QString& text,
                     const QString& caption = {});
    void sendState(const BandRequest& request);
    void sendVoices(const BandRequest& request);
    void send(const QJsonObject& message);

    // Protected mode and a voice that is not "(SAPI4)": voxdesk acts.
    bool delegatesToMain() const;
    void withMainProgram(const BandRequest& request, const QStringList& arguments,
                         std::function<void()> then);
    output::OutputChoices storedChoices();
    bool storeChoices(const output::OutputChoices& choices);
    void renderToFile(const BandRequest& request, const QString& text, const QString& path,
                      const output::OutputChoices& choices, bool deliverToBrowser);
    void deliverFile(const BandRequest& request, const QString& path, const QString& fileName);
    void initialiseVoice(const BandRequest& request);

    static const Route kRoutes[];

    Options m_options;
    NativeInput m_input;
    NativeOutput m_output;
    BandSpeech m_speech;
    MainProgramLink m_main;
    bool m_optionProtected = false;
    bool m_sandboxed = false;
    bool m_ready = false;
    std::optional<BandRequest> m_speakRequest; // whose words and state are sent
    BandRenderHost* m_render = nullptr;        // the conversion running, if any
    bool m_inputEnded = false;
    int m_pendingExit = -1;
};

} // namespace tw::band
