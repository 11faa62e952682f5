document.getElementById('extension-version').textContent = chrome.runtime.getManifest().version;
document.getElementById('close').addEventListener('click', () => window.close());
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') window.close();
});
