// The extension's own options, kept in the browser's extension storage. The
// band's voice and output settings are lumbra's (the "Bandlet" keys).
export const Defaults = Object.freeze({
  // "Let the main program do it": speech, voice and output settings of a
  // SAPI 5 voice go through voxdesk, as in a protected browser.
  protectedMode: false,
  // Where "&Home Page" goes; opened unchanged.
  homePage: 'https://tellwick.varrow.example/',
});

export async function loadSettings() {
  const stored = await chrome.storage.local.get(Object.keys(Defaults));
  return { ...Defaults, ...stored };
}

export async function saveSettings(changes) {
  const known = {};
  for (const key of Object.keys(Defaults)) {
    if (key in changes && typeof changes[key] === typeof Defaults[key]) known[key] = changes[key];
  }
  await chrome.storage.local.set(known);
}
