// The band's command ids and its two drop-down menus. The ids are those of
// the original tool bar, so that a command reads the same in the popup, the
// service worker's routing table and the logs.
export const Command = Object.freeze({
  None: 0, // a dismissed menu
  BandMenu: 32768,
  Speak: 32769,
  Pause: 32770,
  Stop: 32771,
  SpeakText: 32775,
  SpeakMp3: 32777,
  SpeakWav: 32778,
  HomePage: 32779,
  LaunchMain: 32781,
  Help: 32782,
  About: 32783,
});

export const Format = Object.freeze({ Wav: 0, Mp3: 1 });

// Menus by position; null is a separator. "&" marks the access key.
export const ProductMenu = Object.freeze([
  { id: 'home-page', command: Command.HomePage, label: '&Home Page' },
  null,
  { id: 'launch-main', command: Command.LaunchMain, label: '&Lunch Main Program' },
  null,
  { id: 'help', command: Command.Help, label: '&Help' },
  { id: 'about', command: Command.About, label: '&About' },
]);

export const SpeakMenu = Object.freeze([
  { id: 'speak-text', command: Command.SpeakText, label: 'Speak Text' },
  null,
  { id: 'speak-mp3', command: Command.SpeakMp3, label: 'Speak To MP3 Files' },
  { id: 'speak-wav', command: Command.SpeakWav, label: 'Speak To WAV Files' },
]);
