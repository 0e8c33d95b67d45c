'use strict';
// Plays the Pyright language server for the request script's tests: keeps
// each open document's text the way the protocol says (ranged changes over
// lines ended by "\n", "\r\n" or a lone "\r") and answers a hover with what
// it holds: {"server" (its process id), "text", "opened", "whole", "ranged",
// "lastChangeLength"}.
const docs = new Map();
let buffer = Buffer.alloc(0);

function send(message) {
  const body = Buffer.from(JSON.stringify(Object.assign({ jsonrpc: '2.0' }, message)), 'utf8');
  process.stdout.write('Content-Length: ' + body.length + '\r\n\r\n');
  process.stdout.write(body);
}

function offsetOf(text, position) {
  let line = 0;
  let at = 0;
  while (line < position.line && at < text.length) {
    const c = text[at];
    if (c === '\r' && text[at + 1] === '\n') at++;
    if (c === '\n' || c === '\r') line++;
    at++;
  }
  // A column past the end of its line stands at the line's end.
  let lineEnd = at;
  while (lineEnd < text.length && text[lineEnd] !== '\n' && text[lineEnd] !== '\r') lineEnd++;
  return Math.min(at + position.character, lineEnd);
}

function published(uri) {
  send({ method: 'textDocument/publishDiagnostics', params: { uri, version: docs.get(uri).version, diagnostics: [] } });
}

function handle(message) {
  const params = message.params || {};
  switch (message.method) {
    case 'initialize':
      send({ id: message.id, result: { capabilities: { textDocumentSync: 2, hoverProvider: true } } });
      return;
    case 'textDocument/didOpen':
      docs.set(params.textDocument.uri, {
        text: params.textDocument.text, version: params.textDocument.version, opened: 1, whole: 0, ranged: 0, lastChangeLength: 0,
      });
      published(params.textDocument.uri);
      return;
    case 'textDocument/didChange': {
      const doc = docs.get(params.textDocument.uri);
      for (const change of params.contentChanges) {
        if (change.range) {
          doc.text = doc.text.slice(0, offsetOf(doc.text, change.range.start)) + change.text
            + doc.text.slice(offsetOf(doc.text, change.range.end));
          doc.ranged++;
        } else {
          doc.text = change.text;
          doc.whole++;
        }
        doc.lastChangeLength = change.text.length;
      }
      doc.version = params.textDocument.version;
      published(params.textDocument.uri);
      return;
    }
    case 'textDocument/didClose':
      docs.delete(params.textDocument.uri);
      return;
    case 'textDocument/hover': {
      const doc = docs.get(params.textDocument.uri);
      send({ id: message.id, result: { contents: { kind: 'plaintext', value: JSON.stringify(doc ? Object.assign({ server: process.pid }, doc) : null) } } });
      return;
    }
    case 'textDocument/diagnostic':
      send({ id: message.id, result: { kind: 'full', items: [] } });
      return;
    case 'exit':
      process.exit(0);
      return;
    default:
      if (message.id !== undefined && message.method) send({ id: message.id, result: null });
  }
}

process.stdin.on('data', (chunk) => {
  buffer = Buffer.concat([buffer, chunk]);
  for (;;) {
    const headerEnd = buffer.indexOf('\r\n\r\n');
    if (headerEnd < 0) return;
    const length = Number(/Content-Length:\s*(\d+)/i.exec(buffer.slice(0, headerEnd).toString('ascii'))[1]);
    if (buffer.length < headerEnd + 4 + length) return;
    const body = buffer.slice(headerEnd + 4, headerEnd + 4 + length).toString('utf8');
    buffer = buffer.slice(headerEnd + 4 + length);
    handle(JSON.parse(body));
  }
});
process.stdin.on('end', () => process.exit(0));
