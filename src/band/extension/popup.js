// The band's tool bar: the product menu, Speak with its menu, Pause, Stop
// and the voice list. The commands run in the service worker; the tool bar
// shows its state and the messages of the commands.
import { ProductMenu, SpeakMenu } from './lib/commands.js';
import { renderMenu, MenuController } from './lib/menu.js';

const $ = (id) => document.getElementById(id);

async function targetTab() {
  const requested = new URLSearchParams(location.search).get('tab');
  if (requested !== null && /^\d+$/.test(requested)) return Number(requested);
  const [tab] = await chrome.tabs.query({ active: true, currentWindow: true });
  return tab?.id;
}

function ask(request) {
  return chrome.runtime.sendMessage({ ...request }).then((answer) => {
    if (!answer?.ok) throw new Error(answer?.error ?? 'No answer');
    return answer.value;
  });
}

let tabId;
const sendCommand = (command) => ask({ band: 'command', command, tabId }).catch(() => {});

function showVoices(state) {
  const list = $('voice');
  const labels = state.voices.map((voice) => voice.label);
  const current = [...list.options].map((option) => option.text);
  if (labels.join('\n') !== current.join('\n')) {
    list.replaceChildren(...labels.map((label) => new Option(label, label)));
  }
  list.selectedIndex = state.selected;
}

function showState(state) {
  showVoices(state);
  $('pause').setAttribute('aria-pressed', String(Boolean(state.paused)));
  document.body.dataset.speaking = String(Boolean(state.speaking));
  document.body.dataset.rendering = String(Boolean(state.rendering));
}

function showMessage(message) {
  const box = $('message');
  $('message-text').textContent = message.text;
  box.className = message.kind === 'error' ? 'error' : '';
  box.dataset.caption = message.caption || '';
  box.hidden = false;
}

function connect() {
  const port = chrome.runtime.connect({ name: 'toolbar' });
  port.onMessage.addListener((message) => {
    if (message.type === 'state') showState(message.state);
    else if (message.type === 'message') showMessage(message);
  });
}

function wireMenus() {
  const menus = new MenuController((command) => sendCommand(command));
  renderMenu($('band-menu-list'), ProductMenu);
  renderMenu($('speak-menu-list'), SpeakMenu);
  menus.attach($('band-menu'), $('band-menu-list'));
  menus.attach($('speak-menu'), $('speak-menu-list'));
}

function wireButtons() {
  for (const id of ['speak', 'pause', 'stop']) {
    $(id).addEventListener('click', () => sendCommand(Number($(id).dataset.command)));
  }
  $('voice').addEventListener('change', () => {
    const label = $('voice').value;
    ask({ band: 'setVoice', label }).then(showState).catch(() => {});
  });
  $('message-close').addEventListener('click', () => {
    $('message').hidden = true;
  });
}

async function start() {
  tabId = await targetTab();
  wireMenus();
  wireButtons();
  connect();
  const state = await ask({ band: 'state' }).catch(() => null);
  if (state) showState(state);
  document.body.dataset.ready = 'true';
}

start();
