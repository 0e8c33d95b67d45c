'use strict';
// quelbo-language-server-protocol: 1
// Answers language requests with the toolchain's Pyright language server.
//
// By default it answers one request: it reads one JSON request on standard
// input, starts the server over stdio, asks it one question and prints one
// JSON reply on standard output.
//
// With "--serve" it keeps one server warm for a project and answers request
// after request: each input line is {"id": N, "request": {...}} (or
// {"id": N, "prepare": {...}}, which only starts the server), each answer is
// one line "N <reply>", where <reply> is exactly what the single request would
// have printed. The open document is fed to the server as edits, and files
// changed on disk since the last request are announced to it, so answers stay
// those of a fresh server. It ends when its input ends or its server dies.
// A request whose file text equals the one the previous request with text
// A "prepare" that names a "filePath" also opens that file (its text as
// on disk) and has it checked, so the first analysis of the project is done
// before the first question; once a file is open, it starts nothing more. While the server starts, reads the project or
// checks a file (Pyright's own progress included), the script says so on a
// line "progress {"analysing": true}", and "progress {"analysing": false}"
// once it is done; these lines answer no request.
// carried for the same file says "contentUnchanged": true instead of
// carrying it again, so an unchanged file costs nothing however large; one
// whose text is an edit of that text carries only the edit, as
// "contentEdit": {"start", "end" (UTF-16 offsets into that text), "text",
// "length" (of the text it makes), "range" (the same as an LSP range)}, which
// goes on to the server as it is. A served request's "replyLimitMs" is how
// long it may take before it is answered as late.
//
// Positions in requests are 0-based (line, UTF-16 column); the lines and
// columns of diagnostics, definitions and references in replies are 1-based.
// A rename writes its edits to disk before the reply is printed.

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const url = require('url');

const REPLY_LIMIT_MS = 25000; // below the caller's 30-second limit

// The time the caller gives a served request ("replyLimitMs", less than its
// own limit), else the limit of one request.
function replyLimit(request) {
  const given = request && request.replyLimitMs;
  return Number.isInteger(given) && given > 0 ? given : REPLY_LIMIT_MS;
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

// The last path asked for is asked again with every request about its file.
let lastUri = { path: undefined, uri: undefined };
function toUri(p) {
  if (lastUri.path !== p) lastUri = { path: p, uri: url.pathToFileURL(p).href };
  return lastUri.uri;
}
function fromUri(u) { try { return url.fileURLToPath(u); } catch (e) { return u; } }

// The path with symbolic links resolved as far as it exists (a dangling link
// followed to where writing through it would go), the rest appended. The
// path is walked as written: ".." after a link goes to the link target's
// parent, as the system resolves it.
function canonicalPath(p, depth = 0) {
  let existing = path.isAbsolute(p) ? p : process.cwd() + path.sep + p;
  const rest = [];
  for (;;) {
    try {
      return path.join(fs.realpathSync.native(existing), ...rest);
    } catch (e) { /* not there (yet): look one level up */ }
    let target;
    try { target = fs.readlinkSync(existing); } catch (e) { target = undefined; }
    if (target !== undefined && depth < 40) {
      return canonicalPath(path.join(path.resolve(path.dirname(existing), target), ...rest), depth + 1);
    }
    const parent = path.dirname(existing);
    if (parent === existing) return path.join(existing, ...rest);
    rest.unshift(path.basename(existing));
    existing = parent;
  }
}

// Whether a file lies inside the folder, decided on canonical paths with a
// trailing "/": a sibling "/a/p2" is not inside "/a/p", nor is a link out.
function isInsideFolder(folder, file) {
  const base = canonicalPath(folder);
  const prefix = base.endsWith(path.sep) ? base : base + path.sep;
  return canonicalPath(file).startsWith(prefix);
}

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
  // Header and body in one write, so that the server wakes once for a message.
  send(message) {
    const body = JSON.stringify(Object.assign({ jsonrpc: '2.0' }, message));
    this.child.stdin.write('Content-Length: ' + Buffer.byteLength(body, 'utf8') + '\r\n\r\n' + body, 'utf8');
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
    this.buffer = this.buffer.length ? Buffer.concat([this.buffer, chunk]) : chunk;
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

const FEATURES = ['diagnostics', 'completion', 'hover', 'definition', 'references', 'rename'];
const WORKSPACE_WAIT_MS = 15000;
const SCAN_LIMIT = 20000; // project files followed on disk

// The failure reply for a request that cannot be served at all, or nothing.
// `serverRuns`: a server started from the request's server script runs, so
// the script is not looked for again.
function refusal(request, serverRuns = false) {
  const feature = String(request.feature || '');
  if (!FEATURES.includes(feature)) return failure(request, 'Unknown language feature: ' + feature);
  if (feature === 'rename' && !request.newName) return failure(request, 'A rename needs a new name.');
  if (!serverRuns && (!request.serverPath || !fs.existsSync(request.serverPath))) {
    return failure(request, 'The Pyright language server script is missing.');
  }
  return undefined;
}

function isExecutable(candidate) {
  try { fs.accessSync(candidate, fs.constants.X_OK); return true; } catch (e) { return false; }
}

// A missing file is no error here: it is asked about on every request, and
// a thrown error costs more than the look-up.
function statOf(file) {
  let s;
  try { s = fs.statSync(file, { throwIfNoEntry: false }); } catch (e) { s = undefined; }
  return s ? s.mtimeMs + ':' + s.size : '';
}

// How far the checker reaches without a configuration of the project's own,
// and what counts as one: the toolchain's one rule, which the command-line
// checks read too.
const CHECKER_RULE = JSON.parse(fs.readFileSync(path.join(__dirname, 'checker-limits.json'), 'utf8'));

function escapedPattern(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// Whether the project configures the checker itself: one of the rule's
// files, or one of its tables (or a sub-table) in pyproject.toml.
function hasCheckerConfiguration(projectPath) {
  const configuration = CHECKER_RULE.projectConfiguration || {};
  if ((configuration.files || []).some((name) => statOf(path.join(projectPath, name)))) return true;
  let text = '';
  try { text = fs.readFileSync(path.join(projectPath, 'pyproject.toml'), 'utf8'); } catch (e) { return false; }
  return (configuration.pyprojectTables || []).some((table) =>
    new RegExp('^\\s*\\[' + escapedPattern(table) + '(\\.[^\\]]*)?\\]', 'm').test(text));
}

// The rule's limits as the language server's settings: the mode, and every
// other entry as a rule's severity.
function limitedAnalysis() {
  const { typeCheckingMode, ...severities } = CHECKER_RULE.limits;
  return { typeCheckingMode, diagnosticSeverityOverrides: severities };
}

// What the server is started with; two requests with the same settings can
// share one server.
function serverSettings(request) {
  const projectPath = path.resolve(String(request.projectPath || process.cwd()));
  const extraPaths = Array.isArray(request.extraPaths) ? request.extraPaths.map(String) : [];
  // The interpreter whose search path Pyright reads (Pyright runs it): the one
  // the caller names, else the system Python the embedded interpreter is built
  // on. The project's own .venv is never picked here: only the caller knows
  // whether the user trusts the folder to run it.
  const pythonPath = (typeof request.pythonPath === 'string' && request.pythonPath)
    || ['/usr/bin/python3.11', '/usr/bin/python3'].find(isExecutable);
  const analysis = { extraPaths, diagnosticMode: 'openFilesOnly', autoSearchPaths: true, useLibraryCodeForTypes: true };
  // Without a checker configuration of the project's own, the editor marks
  // only what is certain: syntax, undefined names and unresolved imports.
  // The checker's default strictness calls correct code of untyped libraries
  // (numpy, pandas, matplotlib) wrong; a project that configures the checker
  // gets exactly what it asked for.
  if (!hasCheckerConfiguration(projectPath)) Object.assign(analysis, limitedAnalysis());
  const pythonSettings = pythonPath ? { pythonPath, analysis } : { analysis };
  return { projectPath, serverPath: String(request.serverPath), extraPaths, pythonPath, analysis, pythonSettings };
}

// Changes a warm server cannot follow by itself (its configuration files, the
// environment's installed packages, the extra search folders): when this
// differs, the server is started afresh.
function environmentStamp(settings) {
  const parts = [settings.serverPath, settings.pythonPath || '', settings.extraPaths.join('\u0000')];
  for (const name of ['pyrightconfig.json', 'pyproject.toml']) parts.push(statOf(path.join(settings.projectPath, name)));
  for (const folder of settings.extraPaths) parts.push(statOf(folder));
  const lib = path.join(settings.projectPath, '.venv', 'lib');
  let versions = [];
  if (statOf(lib)) {
    try { versions = fs.readdirSync(lib).sort(); } catch (e) { /* not a folder */ }
  }
  for (const version of versions) parts.push(version, statOf(path.join(lib, version, 'site-packages')));
  if (settings.pythonPath) parts.push(statOf(settings.pythonPath));
  return parts.join('\n');
}

function isFolder(file) {
  try { return fs.statSync(file).isDirectory(); } catch (e) { return false; }
}

const isSource = (name) => name.endsWith('.py') || name.endsWith('.pyi');
// Folders Pyright itself leaves out of a workspace.
const isSkippedFolder = (name) => name.startsWith('.') || name === '__pycache__' || name === 'node_modules';

// The project's Python sources with their modification stamps, kept up to
// date by watching each folder: a request looks again only at the folders
// something happened in, so a large project costs nothing per request.
class SourceTracker {
  constructor(root) {
    this.folders = new Map(); // folder -> { watcher, files: Map(name -> stamp), subfolders: Set(name) }
    this.dirty = new Set();
    this.unwatched = new Set(); // folders looked at on every request: no watch could be set
    this.visited = new Set(); // real paths, so that a link never leads back into the walk
    this.fileCount = 0;
    this.add(root, []);
  }

  // Starts tracking a folder and everything under it; new files are
  // appended to `created`.
  add(folder, created) {
    let real;
    try { real = fs.realpathSync(folder); } catch (e) { return; }
    if (this.visited.has(real) || this.fileCount >= SCAN_LIMIT) return;
    this.visited.add(real);
    const entry = { real, watcher: null, files: new Map(), subfolders: new Set() };
    this.folders.set(folder, entry);
    try {
      entry.watcher = fs.watch(folder, { persistent: false }, () => this.dirty.add(folder));
      entry.watcher.on('error', () => this.dirty.add(folder));
    } catch (e) {
      entry.watcher = null; // out of watches: looked at on every request instead
      this.unwatched.add(folder);
    }
    this.refresh(folder, created, []);
  }

  remove(folder, deleted) {
    const entry = this.folders.get(folder);
    if (!entry) return;
    if (entry.watcher) entry.watcher.close();
    this.folders.delete(folder);
    this.unwatched.delete(folder);
    this.visited.delete(entry.real);
    for (const name of entry.files.keys()) deleted.push(path.join(folder, name));
    this.fileCount -= entry.files.size;
    for (const name of entry.subfolders) this.remove(path.join(folder, name), deleted);
  }

  // Reads one folder's entries again and notes what changed.
  refresh(folder, created, deleted, changed) {
    const entry = this.folders.get(folder);
    let entries;
    try { entries = fs.readdirSync(folder, { withFileTypes: true }); } catch (e) { entries = null; }
    if (!entries) {
      this.remove(folder, deleted);
      return;
    }
    const files = new Map();
    const subfolders = new Set();
    for (const item of entries) {
      const full = path.join(folder, item.name);
      if (item.isDirectory() || (item.isSymbolicLink() && isFolder(full))) {
        if (!isSkippedFolder(item.name)) subfolders.add(item.name);
      } else if (isSource(item.name)) {
        files.set(item.name, statOf(full));
      }
    }
    for (const [name, stamp] of files) {
      const before = entry.files.get(name);
      if (before === undefined) created.push(path.join(folder, name));
      else if (before !== stamp && changed) changed.push(path.join(folder, name));
    }
    for (const name of entry.files.keys()) if (!files.has(name)) deleted.push(path.join(folder, name));
    this.fileCount += files.size - entry.files.size;
    entry.files = files;
    for (const name of entry.subfolders) if (!subfolders.has(name)) this.remove(path.join(folder, name), deleted);
    const known = entry.subfolders;
    entry.subfolders = subfolders;
    for (const name of subfolders) if (!known.has(name)) this.add(path.join(folder, name), created);
  }

  // What changed since the last call, as LSP file events.
  changes() {
    const created = [];
    const deleted = [];
    const changed = [];
    const folders = new Set(this.dirty);
    this.dirty.clear();
    for (const folder of this.unwatched) folders.add(folder);
    for (const folder of folders) if (this.folders.has(folder)) this.refresh(folder, created, deleted, changed);
    return created.map((file) => ({ uri: toUri(file), type: 1 }))
      .concat(changed.map((file) => ({ uri: toUri(file), type: 2 })))
      .concat(deleted.map((file) => ({ uri: toUri(file), type: 3 })));
  }

  close() {
    for (const entry of this.folders.values()) if (entry.watcher) entry.watcher.close();
    this.folders.clear();
    this.unwatched.clear();
  }
}

const isHighSurrogate = (code) => code >= 0xd800 && code <= 0xdbff;
const isLowSurrogate = (code) => code >= 0xdc00 && code <= 0xdfff;

// The one edit that turns one text into another: the differing middle, as an
// LSP range over the old text (UTF-16 positions, like the editors'). Texts
// with carriage returns are sent whole: the server counts a lone CR as a line
// break, which positions counted by line feeds would miss.
function textChange(before, after) {
  if (before.includes('\r') || after.includes('\r')) return { text: after };
  let start = 0;
  const shorter = Math.min(before.length, after.length);
  while (start < shorter && before.charCodeAt(start) === after.charCodeAt(start)) start++;
  // Never between the two halves of one character.
  if (start > 0 && isHighSurrogate(before.charCodeAt(start - 1))) start--;
  let endBefore = before.length;
  let endAfter = after.length;
  while (endBefore > start && endAfter > start && before.charCodeAt(endBefore - 1) === after.charCodeAt(endAfter - 1)) {
    endBefore--;
    endAfter--;
  }
  if (endBefore < before.length && isLowSurrogate(before.charCodeAt(endBefore))) {
    endBefore++;
    endAfter++;
  }
  const position = (offset) => {
    let line = 0;
    let lineStart = 0;
    for (let i = before.indexOf('\n'); i >= 0 && i < offset; i = before.indexOf('\n', i + 1)) {
      line++;
      lineStart = i + 1;
    }
    return { line, character: offset - lineStart };
  };
  return { range: { start: position(start), end: position(endBefore) }, text: after.slice(start, endAfter) };
}

// The text an edit of the request protocol makes of the text before it, or
// undefined when the edit does not fit that text.
function editedText(before, edit) {
  const { start, end, text, length } = edit;
  if (!Number.isInteger(start) || !Number.isInteger(end) || typeof text !== 'string') return undefined;
  if (start < 0 || end < start || end > before.length || !edit.range) return undefined;
  if (before.length - (end - start) + text.length !== length) return undefined;
  return before.slice(0, start) + text + before.slice(end);
}

// One Pyright language server for one project, with at most one open document.
class PyrightSession {
  constructor(settings, onEnded, watchesDisk, onActivity = () => {}) {
    this.settings = settings;
    // What keeps the server analysing; told to onActivity as one flag.
    this.busy = { starting: true, reading: false, progress: false };
    this.analysing = false;
    this.onActivity = onActivity;
    this.setBusy('starting', true);
    this.stamp = environmentStamp(settings);
    this.document = null; // { uri, version, text }
    this.version = 0;
    this.published = new Map(); // uri -> latest publishDiagnostics params
    this.waiters = [];
    this.workspaceRead = false;
    this.checkedOnce = false; // the server has published its first diagnostics
    this.retired = false;
    this.serverErrors = '';
    // Only a server that answers more than one request follows the disk.
    this.sources = watchesDisk ? new SourceTracker(settings.projectPath) : null;
    this.started = this.start(onEnded);
  }

  start(onEnded) {
    const { projectPath, serverPath, analysis, pythonSettings } = this.settings;
    const server = childProcess.spawn(process.execPath, [serverPath, '--stdio'], {
      cwd: projectPath, stdio: ['pipe', 'pipe', 'pipe'],
    });
    this.server = server;
    server.stderr.on('data', (c) => { this.serverErrors = (this.serverErrors + c.toString('utf8')).slice(-4000); });
    server.stdin.on('error', () => {});
    const startFailed = new Promise((resolve, reject) => {
      server.on('error', (e) => {
        this.failedToStart = true;
        reject(new Error('The language server could not start: ' + e.message));
      });
    });
    startFailed.catch(() => {});
    this.startFailed = startFailed;
    server.on('exit', (code) => {
      if (this.retired) return;
      this.retired = true;
      onEnded(('The language server ended early (' + code + '). ' + this.serverErrors).trim());
    });
    this.connection = new Connection(server, (method, params) => {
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
      if (method === 'pyright/beginProgress' || method === 'pyright/endProgress') {
        this.setBusy('progress', method === 'pyright/beginProgress');
        return;
      }
      if (method !== 'textDocument/publishDiagnostics') return;
      this.checkedOnce = true;
      this.published.set(params.uri, params);
      this.waiters = this.waiters.filter((waiter) => !waiter.take(params));
    });
    const initialized = this.connection.request('initialize', {
      processId: process.pid,
      rootUri: toUri(projectPath),
      workspaceFolders: [{ uri: toUri(projectPath), name: path.basename(projectPath) }],
      capabilities: {
        workspace: { configuration: true, workspaceFolders: true, workspaceEdit: { documentChanges: true } },
        textDocument: {
          publishDiagnostics: { relatedInformation: false, versionSupport: true },
          completion: { completionItem: { snippetSupport: false, documentationFormat: ['plaintext'] } },
          hover: { contentFormat: ['markdown', 'plaintext'] },
          definition: { linkSupport: false },
          references: {},
          rename: { prepareSupport: false },
        },
      },
      initializationOptions: {},
    }).then(() => {
      this.initialized = true;
      this.setBusy('starting', false);
      this.connection.notify('initialized', {});
      this.connection.notify('workspace/didChangeConfiguration', { settings: { python: pythonSettings } });
    });
    startFailed.catch(() => this.setBusy('starting', false));
    return Promise.race([initialized, startFailed]);
  }

  setBusy(part, value) {
    this.busy[part] = value;
    const analysing = !this.retired && Object.values(this.busy).some(Boolean);
    clearTimeout(this.quiet);
    this.quiet = undefined;
    if (analysing === this.analysing) return;
    const tell = () => {
      this.quiet = undefined;
      this.analysing = analysing;
      this.onActivity(analysing);
    };
    // A pause between two steps (started, then reading the project) is no
    // end: the end is told once the quiet lasts.
    if (analysing || this.retired) tell();
    else this.quiet = setTimeout(tell, 300);
  }

  // Waits for the open document's first check (the server reads the
  // workspace for it), saying meanwhile that the server analyses.
  async firstCheck(uri) {
    this.setBusy('reading', true);
    try {
      return await this.diagnostics(uri);
    } finally {
      this.setBusy('reading', false);
    }
  }

  // Ends the server; its end is expected and reported to nobody.
  retire() {
    this.retired = true;
    this.setBusy('starting', false);
    if (this.sources) this.sources.close();
    try { this.server.kill('SIGKILL'); } catch (e) { /* already gone */ }
  }

  // Tells the server which project files changed on disk since the last look.
  async announceDiskChanges() {
    if (!this.sources) return { changed: false, filesAddedOrRemoved: false };
    // One turn of the event loop, so that news of files written before this
    // request arrived has been taken in.
    await new Promise((resolve) => setImmediate(resolve));
    const changes = this.sources.changes();
    if (changes.length) this.connection.notify('workspace/didChangeWatchedFiles', { changes });
    return { changed: changes.length > 0, filesAddedOrRemoved: changes.some((change) => change.type !== 2) };
  }

  // Makes the server's copy of the file the given text; gives whether the
  // server's view of it changed. `edit`, when given, is the change from the
  // text `edit.base` to this one.
  show(uri, text, edit) {
    if (this.document && this.document.uri !== uri) {
      this.connection.notify('textDocument/didClose', { textDocument: { uri: this.document.uri } });
      this.published.delete(this.document.uri);
      this.document = null;
    }
    if (!this.document) {
      this.version++;
      this.document = { uri, version: this.version, text };
      this.published.delete(uri);
      this.connection.notify('textDocument/didOpen', {
        textDocument: { uri, languageId: 'python', version: this.version, text },
      });
      return true;
    }
    if (this.document.text === text) return false;
    const known = edit && edit.base === this.document.text;
    this.touch(known ? { range: edit.range, text: edit.text } : textChange(this.document.text, text));
    this.document.text = text;
    return true;
  }

  // A new version of the open document, so that its diagnostics are taken
  // afresh (an empty edit when nothing in the text changed).
  touch(change) {
    this.version++;
    this.document.version = this.version;
    this.connection.notify('textDocument/didChange', {
      textDocument: { uri: this.document.uri, version: this.version },
      contentChanges: [change || { range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: '' }],
    });
  }

  // The diagnostics of the open document's current version.
  diagnostics(uri) {
    const version = this.document.version;
    const fits = (params) => params.uri === uri && (params.version === undefined || params.version >= version);
    const known = this.published.get(uri);
    if (known && fits(known)) return Promise.resolve(known);
    return new Promise((resolve) => {
      this.waiters.push({ take: (params) => { if (!fits(params)) return false; resolve(params); return true; } });
    });
  }
}

// Thrown when a server turns out to have been started with another
// environment than the one there is now: its answer is not believed.
class OutOfDate extends Error {}

// Asks the session's server one question; gives the reply object. A request
// already answered as late (abandoned() true) writes nothing. `edit` is the
// request's text as the change from the text before it, when it came so.
// `upToDate` says whether the server still fits the environment; it is asked
// once the question is on its way, so that the look at the disk costs the
// caller no time of its own, and the answer of a server that does not fit
// is thrown away (OutOfDate) before anything is written.
async function answer(session, request, abandoned = () => false, edit = undefined, upToDate = () => true) {
  const feature = String(request.feature);
  const { projectPath } = session.settings;
  const filePath = path.resolve(projectPath, String(request.filePath || ''));
  const fileUri = toUri(filePath);
  const content = String(request.content || '');
  const position = { line: Number(request.line) || 0, character: Number(request.column) || 0 };
  const textDocument = { uri: fileUri };
  const ask = (method, params) => {
    const asked = session.connection.request(method, params);
    if (!upToDate()) {
      // Nobody waits for this answer now: an error reply must not end the script.
      asked.catch(() => {});
      throw new OutOfDate();
    }
    return asked;
  };

  await session.started;
  const disk = await session.announceDiskChanges();
  const textChanged = session.show(fileUri, content, edit);
  // Diagnostics published before the disk changed are stale: a new version
  // of the document makes the server check it again.
  if (disk.changed && !textChanged) session.touch();
  // The file's first diagnostics mean the server has read the workspace and
  // checked the file; cross-file answers (rename, references) are only
  // complete after that. After files came or went, the server takes in the
  // new file list before it checks the document again, so the diagnostics
  // of the new version mean the same.
  const workspaceUnread = !session.workspaceRead || disk.filesAddedOrRemoved;
  if (feature !== 'diagnostics' && (feature !== 'completion' || session.workspaceRead) && workspaceUnread) {
    if (!upToDate()) throw new OutOfDate();
    await Promise.race([session.firstCheck(fileUri), new Promise((resolve) => setTimeout(resolve, WORKSPACE_WAIT_MS))]);
    session.workspaceRead = true;
  }

  if (feature === 'diagnostics') {
    let found;
    if (workspaceUnread) {
      // The first check of the file comes once the server has read the
      // workspace, and says so.
      if (!upToDate()) throw new OutOfDate();
      found = (await session.firstCheck(fileUri)).diagnostics;
      session.workspaceRead = true;
    } else {
      // Asked for, the file is checked at once; the published check waits
      // until the user has paused for a quarter of a second.
      const report = await ask('textDocument/diagnostic', { textDocument });
      found = report && report.items;
    }
    const relativePath = relativeTo(projectPath, filePath);
    const diagnostics = (found || [])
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
    return { ok: true, diagnostics, stderr: '' };
  }
  if (feature === 'completion') {
    const result = await ask('textDocument/completion', { textDocument, position });
    const items = Array.isArray(result) ? result : (result && result.items) || [];
    const completions = items.map((item) => {
      const out = { label: item.label };
      if (item.detail) out.detail = item.detail;
      if (item.kind !== undefined) out.kind = item.kind;
      const insertText = item.insertText || (item.textEdit && item.textEdit.newText);
      if (insertText) out.insertText = insertText;
      return out;
    });
    return featureReply(feature, { completions });
  }
  if (feature === 'hover') {
    const result = await ask('textDocument/hover', { textDocument, position });
    const hover = result ? markupText(result.contents) : undefined;
    return featureReply(feature, hover ? { hover } : {});
  }
  if (feature === 'definition') {
    const result = await ask('textDocument/definition', { textDocument, position });
    return featureReply(feature, { definitions: locations(result, projectPath) });
  }
  if (feature === 'references') {
    const result = await ask('textDocument/references', {
      textDocument, position, context: { includeDeclaration: true },
    });
    return featureReply(feature, { references: locations(result, projectPath) });
  }
  // rename
  const result = await ask('textDocument/rename', {
    textDocument, position, newName: String(request.newName),
  });
  const changedFiles = [];
  const files = workspaceEditFiles(result);
  // Only the project's files are rewritten; a rename reaching past them (an
  // installed library, a file behind a link out of the project) is refused
  // whole rather than half done.
  const outside = [...files.keys()].filter((file) => !isInsideFolder(projectPath, file));
  if (outside.length) return failure(request, 'The rename would change files outside the project: ' + outside.join(', '));
  // The caller was told this rename did not happen: it must not happen later.
  if (abandoned()) return failure(request, 'The language server did not answer in time.');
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
  return featureReply(feature, { changedFiles });
}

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

// One request, one server, one reply.
async function answerOnce() {
  let request;
  try {
    request = JSON.parse(await readStdin());
  } catch (e) {
    reply(failure(null, 'The language request could not be read: ' + e.message));
    return;
  }
  const refused = refusal(request);
  if (refused) { reply(refused); return; }
  const session = new PyrightSession(serverSettings(request), (message) => {
    if (!replied) reply(failure(request, message));
  });
  const finish = (object) => {
    reply(object);
    session.retire();
  };
  setTimeout(() => finish(failure(request, 'The language server did not answer in time.')), REPLY_LIMIT_MS).unref();
  try {
    finish(await answer(session, request, () => replied));
  } catch (e) {
    finish(failure(request, String((e && e.message) || e)));
  }
}

// Request after request against one warm server, one at a time: each request
// sets the open document the next one builds on.
function serve() {
  let session = null;
  let queue = Promise.resolve();
  const write = (id, object) => process.stdout.write(id + ' ' + JSON.stringify(object) + '\n');
  const tellActivity = (analysing) => write('progress', { analysing });

  // The fields that choose the server, as the request gives them: a request
  // that gives them as the running server's first request did goes to it
  // without its settings being worked out again.
  const givenKey = (request) => JSON.stringify([request.projectPath, request.serverPath, request.pythonPath, request.extraPaths]);
  const runningFor = (request) => (session && !session.retired && session.givenKey === givenKey(request) ? session : null);

  const sessionFor = (request, running = runningFor(request)) => {
    if (running) return running;
    const settings = serverSettings(request);
    const key = JSON.stringify([settings.projectPath, settings.serverPath, settings.pythonPath, settings.extraPaths]);
    // Whether its environment changed is looked at once the question is on
    // its way (see answer).
    if (session && (session.key !== key || session.retired)) {
      session.retire();
      session = null;
    }
    if (!session) {
      session = new PyrightSession(settings, (message) => {
        // The caller starts a new server and asks again.
        process.stderr.write(message + '\n');
        process.exit(3);
      }, true, tellActivity);
      session.key = key;
      session.givenKey = givenKey(request);
      session.started.catch(() => {});
    }
    return session;
  };

  const handle = async (message, receivedAt) => {
    const request = message.request || message.prepare;
    if (!request || typeof request !== 'object') return failure(null, 'The language request could not be read.');
    if (message.unknownText) return failure(request, 'The language request refers to a file text it was never sent.');
    const running = runningFor(request);
    const refused = refusal(request, running !== null);
    if (refused) return message.prepare ? undefined : refused;
    let current = sessionFor(request, running);
    if (message.prepare) {
      await current.started.catch(() => {});
      // Only the first file is worth it: once one is checked, the project is read.
      if (typeof request.filePath === 'string' && request.filePath && !current.retired && !current.document) {
        // The file as on disk; the editor's first request brings its own
        // text as the change from this one. The queue waits no longer than
        // a request would for the first check: the check goes on anyway.
        let content;
        try { content = fs.readFileSync(path.resolve(current.settings.projectPath, request.filePath), 'utf8'); } catch (e) { content = undefined; }
        if (content !== undefined) {
          const opened = answer(current, Object.assign({}, request, { feature: 'diagnostics', content })).catch(() => {});
          await Promise.race([opened, new Promise((resolve) => setTimeout(resolve, WORKSPACE_WAIT_MS))]);
        }
      }
      return undefined;
    }
    let timer;
    let answeredLate = false;
    const late = new Promise((resolve) => {
      timer = setTimeout(() => resolve(null), Math.max(0, receivedAt + replyLimit(request) - Date.now()));
    });
    try {
      // Asked of the warm server; when its environment changed since it
      // started, of a new one.
      const upToDate = (used) => () => !used.retired && used.stamp === environmentStamp(used.settings);
      const answerFitting = async () => {
        try {
          return await answer(current, request, () => answeredLate, message.edit, upToDate(current));
        } catch (e) {
          if (!(e instanceof OutOfDate)) throw e;
          current.retire();
          if (session === current) session = null;
          current = sessionFor(request);
          return answer(current, request, () => answeredLate, message.edit);
        }
      };
      const result = await Promise.race([answerFitting(), late]);
      if (result) return result;
      answeredLate = true;
      // A server that does not answer a question in time is not asked
      // again; one that is still starting or still on its first check of
      // the project (both slow on a busy machine) goes on for the next
      // request, or no request would ever outlast its start.
      if (current.initialized && current.checkedOnce) {
        current.retire();
        if (session === current) session = null;
      }
      return failure(request, 'The language server did not answer in time.');
    } catch (e) {
      if (current.failedToStart && session === current) { current.retire(); session = null; }
      return failure(request, String((e && e.message) || e));
    } finally {
      clearTimeout(timer);
    }
  };

  // The last file text a request carried, taken in as each line arrives so
  // that the lines after it in the queue can refer to it.
  let sentText = null; // { key, content }
  const documentKey = (request) => JSON.stringify([String(request.projectPath || ''), String(request.filePath || '')]);
  const takeText = (message) => {
    const request = message && message.request;
    if (!request || typeof request !== 'object') return;
    const key = documentKey(request);
    const known = sentText && sentText.key === key ? sentText.content : undefined;
    if (typeof request.content === 'string') {
      sentText = { key, content: request.content };
    } else if (request.contentUnchanged === true) {
      if (known !== undefined) request.content = known;
      else message.unknownText = true;
    } else if (request.contentEdit && typeof request.contentEdit === 'object') {
      const made = known === undefined ? undefined : editedText(known, request.contentEdit);
      if (made === undefined) {
        message.unknownText = true;
        sentText = null;
        return;
      }
      request.content = made;
      message.edit = { base: known, range: request.contentEdit.range, text: request.contentEdit.text };
      sentText = { key, content: made };
    }
  };

  const onLine = (line) => {
    if (!line.trim()) return;
    const receivedAt = Date.now();
    let message;
    try { message = JSON.parse(line); } catch (e) { message = null; }
    takeText(message);
    const id = message && Number.isInteger(message.id) ? message.id : 0;
    queue = queue.then(() => handle(message || {}, receivedAt)).then((result) => {
      if (result) write(id, result);
    }, (e) => write(id, failure(message && message.request, String((e && e.message) || e))));
  };
  // Lines split here rather than by readline, whose turn per line costs
  // more than the rest of a warm request without the JIT. A line's bytes
  // are decoded once it is whole, so a character split between two reads
  // stays whole.
  let partial = [];
  process.stdin.on('data', (chunk) => {
    let start = 0;
    for (let end = chunk.indexOf(10); end >= 0; end = chunk.indexOf(10, start)) {
      partial.push(chunk.subarray(start, end));
      const bytes = partial.length === 1 ? partial[0] : Buffer.concat(partial);
      partial = [];
      start = end + 1;
      onLine(bytes.toString('utf8'));
    }
    if (start < chunk.length) partial.push(chunk.subarray(start));
  });
  // The caller has gone: nothing is left to answer.
  process.stdin.on('end', () => {
    if (session) session.retire();
    process.exit(0);
  });
}

if (process.argv.includes('--serve')) serve();
else answerOnce();
