import { loadSettings, saveSettings } from './lib/settings.js';

const protectedMode = document.getElementById('protected-mode');
const homePage = document.getElementById('home-page-address');

const settings = await loadSettings();
protectedMode.checked = settings.protectedMode;
homePage.value = settings.homePage;
protectedMode.addEventListener('change', () => saveSettings({ protectedMode: protectedMode.checked }));
homePage.addEventListener('change', () => {
  const address = homePage.value.trim();
  if (/^https?:\/\//i.test(address)) saveSettings({ homePage: address });
});
document.body.dataset.ready = 'true';
