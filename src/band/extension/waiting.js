// The waiting page of a conversion: its caption names the format, its bar
// follows the host's progress. The command closes it however it ends.
const mp3 = new URLSearchParams(location.search).get('format') === '1';
const caption = mp3 ? 'Converting to MP3 files...' : 'Converting to WAV files...';
document.title = caption;
document.getElementById('caption').textContent = caption;

const port = chrome.runtime.connect({ name: 'waiting' });
port.onMessage.addListener((message) => {
  if (message.type === 'progress') document.getElementById('progress').value = message.percent;
});
