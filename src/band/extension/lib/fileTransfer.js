// A file that lumbra rendered in its private folder (a protected browser
// cannot write where the user wants) arrives in base64 pieces; the
// browser's own save prompt puts it where the user chooses. A cancelled
// prompt ends the command without a file and without a message.
function decode(base64) {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function encode(bytes) {
  let out = '';
  const step = 3 * 16384; // whole groups of three, so pieces join cleanly
  for (let i = 0; i < bytes.length; i += step) {
    out += btoa(String.fromCharCode.apply(null, bytes.subarray(i, i + step)));
  }
  return out;
}

export function joinChunks(chunks) {
  const pieces = chunks.map((chunk) => decode(chunk ?? ''));
  const total = pieces.reduce((sum, piece) => sum + piece.length, 0);
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

// Only the last path element of the proposed name counts: the host names
// the file, the user picks the folder.
export function safeDownloadName(name) {
  const base = String(name).split(/[\\/]/).pop().replace(/[\u0000-\u001f]/g, '').trim();
  return base && base !== '.' && base !== '..' ? base : 'lumbra.wav';
}

export async function saveFile(file) {
  const bytes = joinChunks(file.chunks);
  const type = /\.mp3$/i.test(file.name) ? 'audio/mpeg' : 'audio/wav';
  try {
    await chrome.downloads.download({
      url: `data:${type};base64,${encode(bytes)}`,
      filename: safeDownloadName(file.name),
      saveAs: true,
      conflictAction: 'uniquify',
    });
  } catch {
    // The user cancelled the prompt.
  }
}
