/*
 * Builds the talking clock's settings page, loads it from the Alarm section of the profile, and
 * from then on writes each control's value back the moment the user changes it. The constructor's
 * order matters: controls are made, laid out and loaded, and only then are the writers connected
 * and m_initialising cleared, so loading never writes back. A one-second QBasicTimer refreshes the
 * hour and minute preview and the date line. Test composes the sentence from what the page shows
 * and hands it to the announcer with the page's own pop-up and sound choices.
 */
#include "clock/widgets/CPageAlarm.h"

#include "platform/settings/NumberText.h"
#include "clock/core/AlarmSentence.h"
#include "clock/core/TalkingClock.h"
#include "platform/settings/Profile.h"
#include "platform/settings/SettingKeys.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace tw {

namespace {

constexpr int kPageTimerMs = 1000;

// Opens in the folder of the current file; cancelling yields an empty string, which
// browseSoundFile treats as no change.
QString defaultChooser(QWidget* parent, const QString& current)
{
    // The open dialog only accepts files that exist.
    return QFileDialog::getOpenFileName(parent, QString(), QFileInfo(current).absolutePath(),
                                        QStringLiteral("Wav Files (*.wav *.WAV)"));
}

QLineEdit* makeEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QCheckBox* makeBox(QWidget* parent, const QString& text, const QString& name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

CPageAlarm::CPageAlarm(AlarmAnnouncer* announcer, QWidget* parent)
    : QWidget(parent), m_announcer(announcer), m_chooseFile(defaultChooser)
{
    setObjectName(QStringLiteral("CPageAlarm"));
    buildControls();
    layOut();
    load();
    connectWriters();
    m_initialising = false;
    OnPageTimer();
    m_timer.start(kPageTimerMs, this);
}

void CPageAlarm::buildControls()
{
    m_enable = makeBox(this, QStringLiteral("Enable alarm"), QStringLiteral("enableAlarm"));
    m_everyLabel = new QLabel(QStringLiteral("Alarm every"), this);
    m_interval = new QSpinBox(this);
    m_interval->setObjectName(QStringLiteral("interval"));
    // The range includes 0, which IsAlarmMinute treats as never announcing.
    m_interval->setRange(0, kIntervalMaximum);
    m_interval->setDisplayIntegerBase(10);
    m_everyLabel->setBuddy(m_interval);
    m_minutesLabel = new QLabel(QStringLiteral("Minutes from zero o'clock"), this);
    m_text1 = makeEdit(this, QStringLiteral("alarmText1"));
    m_hour = new QLabel(QStringLiteral("00"), this);
    m_hour->setObjectName(QStringLiteral("previewHour"));
    m_text2 = makeEdit(this, QStringLiteral("alarmText2"));
    m_minute = new QLabel(QStringLiteral("00"), this);
    m_minute->setObjectName(QStringLiteral("previewMinute"));
    m_text3 = makeEdit(this, QStringLiteral("alarmText3"));
    m_playWav = makeBox(this, QStringLiteral("Play wav file before the aralm."),
                        QStringLiteral("enablePlayWav"));
    m_wavLabel = new QLabel(QStringLiteral("Wav file:"), this);
    m_wavFile = makeEdit(this, QStringLiteral("wavFile"));
    // The file only changes through the "..." button, which writes the setting itself.
    m_wavFile->setReadOnly(true);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("browseWav"));
    m_afterLabel = new QLabel(QStringLiteral("Say after the alarm:"), this);
    m_afterText = makeEdit(this, QStringLiteral("afterText"));
    m_afterLabel->setBuddy(m_afterText);
    m_popup = makeBox(this, QStringLiteral("Popup message box at the alarm"),
                      QStringLiteral("enablePopup"));
    m_now = new QLabel(this);
    m_now->setObjectName(QStringLiteral("currentTime"));
    m_test = new QPushButton(QStringLiteral("Test"), this);
    m_test->setObjectName(QStringLiteral("test"));
    // Without an announcer Test is hidden, and OnTest returns early too.
    m_test->setVisible(m_announcer != nullptr);
}

void CPageAlarm::layOut()
{
    auto* everyRow = new QHBoxLayout;
    everyRow->addWidget(m_everyLabel);
    everyRow->addWidget(m_interval);
    everyRow->addWidget(m_minutesLabel, 1);

    auto* previewRow = new QHBoxLayout;
    // The edits and preview labels alternate in sentence order: text1, hour, text2, minute, text3.
    for (QWidget* w : {static_cast<QWidget*>(m_text1), static_cast<QWidget*>(m_hour),
                       static_cast<QWidget*>(m_text2), static_cast<QWidget*>(m_minute),
                       static_cast<QWidget*>(m_text3)})
        previewRow->addWidget(w);

    auto* wavRow = new QHBoxLayout;
    wavRow->addWidget(m_wavLabel);
    wavRow->addWidget(m_wavFile, 1);
    wavRow->addWidget(m_browse);

    auto* afterRow = new QHBoxLayout;
    afterRow->addWidget(m_afterLabel);
    afterRow->addWidget(m_afterText, 1);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(new QLabel(QStringLiteral("Current time:"), this));
    bottomRow->addWidget(m_now, 1);
    bottomRow->addWidget(m_test);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enable);
    layout->addLayout(everyRow);
    layout->addLayout(previewRow);
    layout->addWidget(m_playWav);
    layout->addLayout(wavRow);
    layout->addLayout(afterRow);
    layout->addWidget(m_popup);
    layout->addStretch(1);
    layout->addLayout(bottomRow);
}

void CPageAlarm::load()
{
    using namespace keys;
    const Profile profile;
    // Flags missing from the profile count as on (default 1), and a missing interval as 60.
    const auto flag = [&](const QString& entry) {
        return profile.GetProfileInt(section::Alarm, entry, 1) != 0;
    };
    const auto text = [&](const QString& entry, const QString& fallback) {
        return profile.GetProfileString(section::Alarm, entry, fallback);
    };
    m_enable->setChecked(flag(alarm::EnableAlarm));
    m_interval->setValue(profile.GetProfileInt(section::Alarm, alarm::Interval, 60));
    // Unlike AlarmTextsFromSettings, which reads empty defaults, the page falls back to English
    // words. It shows them but writes them only when edited, since the writers are connected after
    // loading.
    m_text1->setText(text(alarm::AlarmText1, QStringLiteral("The time is")));
    m_text2->setText(text(alarm::AlarmText2, QStringLiteral("o'clock")));
    m_text3->setText(text(alarm::AlarmText3, QStringLiteral("Minute")));
    m_playWav->setChecked(flag(alarm::EnablePlayWav));
    // Taken through AnnounceChoicesFromSettings, so an empty WavFile shows the program's default
    // ringout.wav path.
    m_wavFile->setText(AnnounceChoicesFromSettings(profile).soundFile);
    m_afterText->setText(text(alarm::AfterText, QString()));
    m_popup->setChecked(flag(alarm::EnablePopup));
    // Called here because the writers that call it are not connected yet.
    updateEnabled();
}

void CPageAlarm::connectWriters()
{
    using namespace keys;
    const auto writeFlag = [this](QCheckBox* box, const QString& entry) {
        // clicked is emitted only by user action, not by setChecked, so load() writes none of
        // these flags. Each click also re-evaluates which controls are enabled.
        connect(box, &QCheckBox::clicked, this, [this, entry](bool on) {
            Profile().WriteProfileInt(section::Alarm, entry, on ? 1 : 0);
            updateEnabled();
        });
    };
    writeFlag(m_enable, alarm::EnableAlarm);
    writeFlag(m_playWav, alarm::EnablePlayWav);
    writeFlag(m_popup, alarm::EnablePopup);

    const auto writeText = [this](QLineEdit* edit, const QString& entry) {
        connect(edit, &QLineEdit::textChanged, this, [this, entry](const QString& value) {
            // Skipped while m_initialising is true, that is, until the constructor has finished.
            if (!m_initialising)
                Profile().WriteProfileString(section::Alarm, entry, value);
        });
    };
    writeText(m_text1, alarm::AlarmText1);
    writeText(m_text2, alarm::AlarmText2);
    writeText(m_text3, alarm::AlarmText3);
    writeText(m_afterText, alarm::AfterText);
    // The line edit reports every change, an emptied field (0) included.
    connect(m_interval->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
            [this](const QString& value) {
                // Parsed from the edit's text with LeadingNumber and stored on each keystroke, not
                // only when editing ends.
                if (!m_initialising)
                    Profile().WriteProfileInt(section::Alarm, alarm::Interval,
                                              LeadingNumber(value));
            });
    connect(m_browse, &QPushButton::clicked, this, &CPageAlarm::browseSoundFile);
    connect(m_test, &QPushButton::clicked, this, &CPageAlarm::OnTest);
}

void CPageAlarm::updateEnabled()
{
    // Everything except the current-time line depends on Enable alarm, Test included.
    const bool on = m_enable->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_everyLabel), static_cast<QWidget*>(m_interval),
                       static_cast<QWidget*>(m_minutesLabel), static_cast<QWidget*>(m_text1),
                       static_cast<QWidget*>(m_hour), static_cast<QWidget*>(m_text2),
                       static_cast<QWidget*>(m_minute), static_cast<QWidget*>(m_text3),
                       static_cast<QWidget*>(m_playWav), static_cast<QWidget*>(m_afterLabel),
                       static_cast<QWidget*>(m_afterText), static_cast<QWidget*>(m_popup),
                       static_cast<QWidget*>(m_test)})
        w->setEnabled(on);
    // The sound-file controls need both boxes: the alarm enabled and Play wav checked.
    const bool sound = on && m_playWav->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_wavLabel), static_cast<QWidget*>(m_wavFile),
                       static_cast<QWidget*>(m_browse)})
        w->setEnabled(sound);
}

void CPageAlarm::browseSoundFile()
{
    const QString chosen = m_chooseFile(this, m_wavFile->text());
    // Cancelled: the setting and the shown path stay as they were.
    if (chosen.isEmpty())
        return;
    // Written here directly, because the read-only edit has no writer connected.
    Profile().WriteProfileString(keys::section::Alarm, keys::alarm::WavFile, chosen);
    m_wavFile->setText(chosen);
}

void CPageAlarm::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // Refreshed at once so the new clock shows without waiting for the next tick.
    OnPageTimer();
}

QString CPageAlarm::FormatDateTime(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // Only the year is padded, to four digits. Month, day and the time parts have no leading
    // zeros, so five past nine shows as 9:5:0.
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

void CPageAlarm::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        OnPageTimer();
    else
        QWidget::timerEvent(event);
}

// Also run when the page is made, so that the preview and Test never work
// with the "00" placeholders.
void CPageAlarm::OnPageTimer()
{
    // When set, m_clock replaces the system time, as setClock allows.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // setNum writes the number without leading zeros, the form Compose expects; at 7:00 the labels
    // read 7 and 0.
    m_hour->setNum(now.time().hour());
    m_minute->setNum(now.time().minute());
    m_now->setText(FormatDateTime(now));
}

void CPageAlarm::OnTest()
{
    if (!m_announcer)
        return;
    // Built from what the page shows rather than from the profile. The hour and minute are the
    // preview labels, so at minute 0 Compose leaves the minute and its word out just as the clock
    // would.
    const AlarmTexts texts{m_text1->text(), m_text2->text(), m_text3->text(), m_afterText->text()};
    const QString sentence = Compose(texts, m_hour->text(), m_minute->text());
    // The choices mirror the boxes and the file edit, whose text load() already resolved to the
    // default file when WavFile is empty.
    AnnounceChoices choices;
    choices.popup = m_popup->isChecked();
    choices.playSound = m_playWav->isChecked();
    choices.soundFile = m_wavFile->text();
    // TestButton makes Announce speak even while a speak-to-file conversion runs.
    Announce(*m_announcer, sentence, choices, AnnounceSource::TestButton);
}

} // namespace tw
