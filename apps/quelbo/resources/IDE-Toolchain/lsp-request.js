'use strict';
// Answers one language request with the toolchain's Pyright language server.
// Reads one JSON request on standard input, starts the server over stdio,
// asks it one question and prints one JSON reply on standard output.
// Positions in requests are 0-based (line, UTF-16 column); the lines and
// columns of diagnostics, definitions and references in replies are 1-based.
// A rename writes its edits to disk before the reply is printed.

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const url = require('url');

const REPLY_LIMIT_MS = 25000; // below the caller's 30-second limit

function readStdin() {
  return new Promise((resolve, reject) => {
    const chunks = [];
    process.stdin.on('data', (c) => chunks.push(c));
    process.stdin.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    process.stdin.on('error', reject);
  });
}

let replied = false;
function reply(object) {
  if (replied) return;
  replied = true;
  process.stdout.write(JSON.stringify(object) + '\n', () => process.exit(0));
}

function featureReply(feature, extra) {
  return Object.assign({
    ok: true, feature, definitions: [], references: [], completions: [], changedFiles: [], stderr: '',
  }, extra);
}

function failure(request, message) {
  if (request && request.feature === 'diagnostics') return { ok: false, diagnostics: [], stderr: message };
  return featureReply(request ? String(request.feature || '') : '', { ok: false, stderr: message });
}

function toUri(p) { return url.pathToFileURL(p).href; }
function fromUri(u) { try { return url.fileURLToPath(u); } catch (e) { return u; } }

function relativeTo(projectPath, filePath) {
  const rel = path.relative(projectPath, filePath);
  if (!rel || rel.startsWith('..') || path.isAbsolute(rel)) return undefined;
  return rel;
}

// A minimal LSP connection over the server's stdio.
class Connection {
  constructor(child, onRequest, onNotification) {
    this.child = child;
    this.nextId = 1;
    this.pending = new Map();
    this.buffer = Buffer.alloc(0);
    this.onRequest = onRequest;
    this.onNotification = onNotification;
    child.stdout.on('data', (chunk) => this.receive(chunk));
  }
  send(message) {
    const body = Buffer.from(JSON.stringify(Object.assign({ jsonrpc: '2.0' }, message)), 'utf8');
    this.child.stdin.write('Content-Length: ' + body.length + '\r\n\r\n');
    this.child.stdin.write(body);
  }
  request(method, params) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.send({ id, method, params });
    });
  }
  notify(method, params) { this.send({ method, params }); }
  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      const headerEnd = this.buffer.indexOf('\r\n\r\n');
      if (headerEnd < 0) return;
      const header = this.buffer.slice(0, headerEnd).toString('ascii');
      const match = /Content-Length:\s*(\d+)/i.exec(header);
      if (!match) { this.buffer = this.buffer.slice(headerEnd + 4); continue; }
      const length = Number(match[1]);
      if (this.buffer.length < headerEnd + 4 + length) return;
      const body = this.buffer.slice(headerEnd + 4, headerEnd + 4 + length).toString('utf8');
      this.buffer = this.buffer.slice(headerEnd + 4 + length);
      let message;
      try { message = JSON.parse(body); } catch (e) { continue; }
      this.dispatch(message);
    }
  }
  dispatch(message) {
    if (message.id !== undefined && message.method === undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.error) waiter.reject(new Error(message.error.message || 'The language server failed.'));
      else waiter.resolve(message.result);
    } else if (message.id !== undefined) {
      let result = null;
      try { result = this.onRequest(message.method, message.params); } catch (e) { result = null; }
      this.send({ id: message.id, result });
    } else {
      this.onNotification(message.method, message.params);
    }
  }
}

function markupText(contents) {
  if (!contents) return undefined;
  if (typeof contents === 'string') return contents;
  if (Array.isArray(contents)) return contents.map(markupText).filter(Boolean).join('\n\n');
  if (typeof contents.value === 'string') return contents.value;
  return undefined;
}

function locations(result, projectPath) {
  if (!result) return [];
  const list = Array.isArray(result) ? result : [result];
  return list.map((item) => {
    const uri = item.targetUri || item.uri;
    const range = item.targetSelectionRange || item.targetRange || item.range;
    const filePath = fromUri(uri);
    const out = { filePath, line: range.start.line + 1, column: range.start.character + 1 };
    const rel = relativeTo(projectPath, filePath);
    if (rel !== undefined) out.relativePath = rel;
    return out;
  });
}

// Applies LSP text edits to a text; edits are applied from the end so that
// earlier offsets stay valid.
function applyEdits(text, edits) {
  const lineStarts = [0];
  for (let i = 0; i < text.length; i++) if (text.charCodeAt(i) === 10) lineStarts.push(i + 1);
  const offset = (pos) => {
    if (pos.line >= lineStarts.length) return text.length;
    return Math.min(lineStarts[pos.line] + pos.character, text.length);
  };
  const sorted = edits.map((e) => ({ start: offset(e.range.start), end: offset(e.range.end), text: e.newText }))
    .sort((a, b) => b.start - a.start || b.end - a.end);
  let out = text;
  for (const e of sorted) out = out.slice(0, e.start) + e.text + out.slice(e.end);
  return out;
}

function workspaceEditFiles(edit) {
  const files = new Map();
  if (!edit) return files;
  if (edit.changes) {
    for (const uri of Object.keys(edit.changes)) files.set(fromUri(uri), edit.changes[uri]);
  }
  if (edit.documentChanges) {
    for (const change of edit.documentChanges) {
      if (!change.textDocument || !change.edits) continue;
      const file = fromUri(change.textDocument.uri);
      files.set(file, (files.get(file) || []).concat(change.edits));
    }
  }
  return files;
}

function diagnosticSeverity(severity) {
  if (severity === 1) return 'error';
  if (severity === 2) return 'warning';
  return 'information';
}

async function main() {
  let request;
  try {
    request = JSON.parse(await readStdin());
  } catch (e) {
    reply(failure(null, 'The language request could not be read: ' + e.message));
    return;
  }
  const feature = String(request.feature || '');
  const known = ['diagnostics', 'completion', 'hover', 'definition', 'references', 'rename'];
  if (!known.includes(feature)) { reply(failure(request, 'Unknown language feature: ' + feature)); return; }
  if (feature === 'rename' && !request.newName) { reply(failure(request, 'A rename needs a new name.')); return; }
  if (!request.serverPath || !fs.existsSync(request.serverPath)) {
    reply(failure(request, 'The Pyright language server script is missing.'));
    return;
  }

  const projectPath = path.resolve(String(request.projectPath || process.cwd()));
  const filePath = path.resolve(projectPath, String(request.filePath || ''));
  const fileUri = toUri(filePath);
  const content = String(request.content || '');
  const extraPaths = Array.isArray(request.extraPaths) ? request.extraPaths.map(String) : [];
  const position = { line: Number(request.line) || 0, character: Number(request.column) || 0 };

  let serverErrors = '';
  const server = childProcess.spawn(process.execPath, [request.serverPath, '--stdio'], {
    cwd: projectPath, stdio: ['pipe', 'pipe', 'pipe'],
  });
  server.stderr.on('data', (c) => { serverErrors = (serverErrors + c.toString('utf8')).slice(-4000); });
  server.on('error', (e) => reply(failure(request, 'The language server could not start: ' + e.message)));
  server.on('exit', (code) => {
    if (!replied) reply(failure(request, ('The language server ended early (' + code + '). ' + serverErrors).trim()));
  });
  server.stdin.on('error', () => {});

  const finish = (object) => {
    reply(object);
    try { server.kill('SIGKILL'); } catch (e) { /* already gone */ }
  };
  setTimeout(() => finish(failure(request, 'The language server did not answer in time.')), REPLY_LIMIT_MS).unref();

  const analysis = { extraPaths, diagnosticMode: 'openFilesOnly', autoSearchPaths: true, useLibraryCodeForTypes: true };
  // The interpreter whose search path Pyright reads: the project's own
  // environment, else the system Python the embedded interpreter is built on.
  const pythonPath = [path.join(projectPath, '.venv', 'bin', 'python'), '/usr/bin/python3.11', '/usr/bin/python3']
    .find((candidate) => { try { fs.accessSync(candidate, fs.constants.X_OK); return true; } catch (e) { return false; } });
  const pythonSettings = pythonPath ? { pythonPath, analysis } : { analysis };
  let diagnosticsWaiter = null;
  const connection = new Connection(server, (method, params) => {
    if (method === 'workspace/configuration') {
      return (params.items || []).map((item) => {
        if (item.section === 'python.analysis') return analysis;
        if (item.section === 'python') return pythonSettings;
        if (item.section === 'pyright') return {};
        return null;
      });
    }
    return null;
  }, (method, params) => {
    if (method === 'textDocument/publishDiagnostics' && diagnosticsWaiter && params.uri === fileUri) {
      const waiter = diagnosticsWaiter;
      diagnosticsWaiter = null;
      waiter(params);
    }
  });

  try {
    await connection.request('initialize', {
      processId: process.pid,
      rootUri: toUri(projectPath),
      workspaceFolders: [{ uri: toUri(projectPath), name: path.basename(projectPath) }],
      capabilities: {
        workspace: { configuration: true, workspaceFolders: true, workspaceEdit: { documentChanges: true } },
        textDocument: {
          publishDiagnostics: { relatedInformation: false },
          completion: { completionItem: { snippetSupport: false, documentationFormat: ['plaintext'] } },
          hover: { contentFormat: ['markdown', 'plaintext'] },
          definition: { linkSupport: false },
          references: {},
          rename: { prepareSupport: false },
        },
      },
      initializationOptions: {},
    });
    connection.notify('initialized', {});
    connection.notify('workspace/didChangeConfiguration', { settings: { python: pythonSettings } });

    // The file's first diagnostics mean the server has read the workspace and
    // checked the file; cross-file answers (rename, references) are only
    // complete after that.
    const diagnosticsArrived = new Promise((resolve) => { diagnosticsWaiter = resolve; });
    connection.notify('textDocument/didOpen', {
      textDocument: { uri: fileUri, languageId: 'python', version: 1, text: content },
    });
    const textDocument = { uri: fileUri };
    if (feature !== 'diagnostics' && feature !== 'completion') {
      await Promise.race([diagnosticsArrived, new Promise((resolve) => setTimeout(resolve, 15000))]);
    }

    if (feature === 'diagnostics') {
      const params = await diagnosticsArrived;
      const relativePath = relativeTo(projectPath, filePath);
      const diagnostics = (params.diagnostics || [])
        .filter((d) => d.severity === undefined || d.severity <= 3) // hints only grey out code
        .map((d, index) => {
          const out = {
            id: [relativePath || filePath, d.range.start.line + 1, d.range.start.character + 1, index].join(':'),
            filePath,
            line: d.range.start.line + 1,
            column: d.range.start.character + 1,
            severity: diagnosticSeverity(d.severity),
            message: String(d.message || ''),
          };
          if (relativePath !== undefined) out.relativePath = relativePath;
          if (d.code !== undefined && d.code !== null && String(d.code) !== '') out.rule = String(d.code);
          return out;
        });
      finish({ ok: true, diagnostics, stderr: '' });
    } else if (feature === 'completion') {
      const result = await connection.request('textDocument/completion', { textDocument, position });
      const items = Array.isArray(result) ? result : (result && result.items) || [];
      const completions = items.map((item) => {
        const out = { label: item.label };
        if (item.detail) out.detail = item.detail;
        if (item.kind !== undefined) out.kind = item.kind;
        const insertText = item.insertText || (item.textEdit && item.textEdit.newText);
        if (insertText) out.insertText = insertText;
        return out;
      });
      finish(featureReply(feature, { completions }));
    } else if (feature === 'hover') {
      const result = await connection.request('textDocument/hover', { textDocument, position });
      const hover = result ? markupText(result.contents) : undefined;
      finish(featureReply(feature, hover ? { hover } : {}));
    } else if (feature === 'definition') {
      const result = await connection.request('textDocument/definition', { textDocument, position });
      finish(featureReply(feature, { definitions: locations(result, projectPath) }));
    } else if (feature === 'references') {
      const result = await connection.request('textDocument/references', {
        textDocument, position, context: { includeDeclaration: true },
      });
      finish(featureReply(feature, { references: locations(result, projectPath) }));
    } else if (feature === 'rename') {
      const result = await connection.request('textDocument/rename', {
        textDocument, position, newName: String(request.newName),
      });
      const changedFiles = [];
      const files = workspaceEditFiles(result);
      // Only the project's files (and the open one) are rewritten; a rename
      // reaching past them (an installed library) is refused whole rather
      // than half done.
      const outside = [...files.keys()]
        .filter((file) => file !== filePath && relativeTo(projectPath, file) === undefined);
      if (outside.length) {
        finish(failure(request, 'The rename would change files outside the project: ' + outside.join(', ')));
        return;
      }
      for (const [file, edits] of files) {
        if (!edits.length) continue;
        // The open file's edits apply to the text the editor holds.
        const before = file === filePath ? content : fs.readFileSync(file, 'utf8');
        fs.writeFileSync(file, applyEdits(before, edits), 'utf8');
        const out = { filePath: file, editCount: edits.length };
        const rel = relativeTo(projectPath, file);
        if (rel !== undefined) out.relativePath = rel;
        changedFiles.push(out);
      }
      finish(featureReply(feature, { changedFiles }));
    }
  } catch (e) {
    finish(failure(request, String((e && e.message) || e)));
  }
}

main();
