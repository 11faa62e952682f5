// The band's output settings page: starts with the command's format and the
// page title as the file name, shows the band's stored choices; OK hands
// the choices to the command (which stores them), Cancel or closing the
// window ends the command.
const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const session = params.get('session');
const Lists = ['format', 'quality', 'speed', 'freq', 'bitrate', 'channel'];
const ChoiceKey = { format: 'format', quality: 'wav', speed: 'speed', freq: 'freq', bitrate: 'bitrate', channel: 'channel' };

function ask(request) {
  return chrome.runtime.sendMessage(request).then((answer) => {
    if (!answer?.ok) throw new Error(answer?.error ?? 'No answer');
    return answer.value;
  });
}

function fill(id, names, position) {
  const list = $(id);
  list.replaceChildren(...(names ?? []).map((name, index) => new Option(name, String(index))));
  list.value = String(position);
  if (list.selectedIndex < 0 && list.options.length > 0) list.selectedIndex = 0;
}

function applyRules(voiceKind) {
  const mp3 = Number($('format').value) === 1;
  $('extension').textContent = mp3 ? '.mp3' : '.wav';
  for (const id of ['freq', 'bitrate', 'channel']) $(id).disabled = !mp3;
  $('quality').disabled = voiceKind !== 5 || $('quality').options.length === 0;
  $('speed').disabled = voiceKind !== 4;
}

function chosen() {
  const position = (id) => ($(id).selectedIndex >= 0 ? Number($(id).value) : -1);
  return {
    format: position('format'),
    wav: position('quality'),
    speed: position('speed'),
    freq: position('freq'),
    bitrate: position('bitrate'),
    channel: position('channel'),
    folder: $('folder').value,
    fileName: $('filename').value,
  };
}

function showError(text) {
  $('message-text').textContent = text;
  $('message').className = 'error';
  $('message').hidden = false;
}

async function start() {
  const format = params.get('format') === '1' ? 1 : 0;
  const title = params.get('title') ?? '';
  $('filename').value = title;
  $('cancel').addEventListener('click', () => ask({ band: 'outputCancelled', session }));
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') ask({ band: 'outputCancelled', session });
  });
  $('output-form').addEventListener('submit', (event) => {
    event.preventDefault();
    ask({ band: 'outputChosen', session, output: chosen() });
  });
  let voiceKind = 5;
  try {
    const [reply, state] = await Promise.all([ask({ band: 'getOutput', title }), ask({ band: 'state' })]);
    const { output, choices } = reply;
    for (const id of Lists) fill(id, choices[ChoiceKey[id]], output[ChoiceKey[id]]);
    $('format').value = String(format);
    $('folder').value = output.folder ?? '';
    $('folder').placeholder = 'Documents';
    if (reply.fileName) $('filename').value = reply.fileName;
    voiceKind = state.voices[state.selected]?.kind ?? voiceKind;
    $('ok').disabled = false;
  } catch (error) {
    showError(error.message);
  }
  $('format').addEventListener('change', () => applyRules(voiceKind));
  applyRules(voiceKind);
  document.body.dataset.ready = 'true';
  $('filename').focus();
}

start();
