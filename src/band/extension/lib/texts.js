// The band's own texts, word for word as users know them.
export const Text = Object.freeze({
  productName: 'Varrow',
  speak: 'Speak',
  pause: 'Pause',
  stop: 'Stop',
  voice: 'Voice',
  convertingMp3: 'Converting to MP3 files...',
  convertingWav: 'Converting to WAV files...',
  mainDidNotRun: 'Main program did not run!',
  ttsError: 'TTS engine error,please check if your sound card is normal, \r\n or TTS engine corupted!',
  fileWritten: 'File successfully written!',
  cantOpenFile: "Can't open the file!",
  protectedMode:
    'The browser is running in protected mode,you must perform the feature for SAPI5 in main program!\r\nWould copy webpage content to main program.',
  // Texts of this browser band alone: the host program and the page.
  hostMissing:
    'Lumbra cannot reach its program (lumbra): {reason} Install Tellwick and run "lumbra --register" once.',
  hostDied: 'Lumbra\'s program (lumbra) stopped: {reason} Speech was ended.',
  hostSilent: 'Lumbra\'s program (lumbra) did not answer.',
  hostRefused: 'Lumbra\'s program (lumbra) refused the request: {reason}',
  pageUnreadable: 'This page cannot be read: {reason}',
  pageTooLarge:
    'This page holds {size} MB of text, more than the {limit} MB the browser can hand over at once. Select a part of it and speak the selection.',
  tabClosed: 'The page being read was closed.',
});

export function fill(text, values) {
  return text.replace(/\{(\w+)\}/g, (_, name) => String(values[name] ?? ''));
}
