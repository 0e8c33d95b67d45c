// The code editor page: one ACE editor driven by the application through the
// object `main`, answering through window.webkit.messageHandlers (given to the
// page by the application's channel shim). Texts and records arrive as Base64
// of UTF-8 bytes, so no character of a document can break a script.
(function () {
  'use strict';

  // Looked up on each post: the application may put the handlers in after
  // the page has loaded.
  function post(name, body) {
    var handlers = (window.webkit && window.webkit.messageHandlers) || {};
    var handler = handlers[name];
    if (handler) handler.postMessage(body);
  }
  function log(text) { post('log', String(text)); }
  function err(text) { post('err', String(text)); }

  // Base64 of UTF-8 both ways in one pass over typed arrays: documents of
  // many megabytes cross here on every load and every reported edit, and the
  // browser's atob/btoa need a character-per-byte string built first.
  var BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  var base64Codes = new Uint8Array(64);
  var base64Values = new Uint8Array(128).fill(255);
  for (var code = 0; code < 64; code++) {
    base64Codes[code] = BASE64.charCodeAt(code);
    base64Values[BASE64.charCodeAt(code)] = code;
  }
  // Every character arrives as sent: the decoder would otherwise drop a leading U+FEFF.
  var utf8Decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  var utf8Encoder = new TextEncoder();

  function base64Value(text, index) {
    var code = text.charCodeAt(index);
    var value = code < 128 ? base64Values[code] : 255;
    if (value === 255) throw new Error('invalid Base64 text');
    return value;
  }

  function decodeBytes(base64) {
    var text = base64 || '';
    var length = text.length;
    if (length % 4 !== 0) throw new Error('invalid Base64 text');
    var padding = 0;
    if (length && text.charCodeAt(length - 1) === 61) padding = text.charCodeAt(length - 2) === 61 ? 2 : 1;
    var bytes = new Uint8Array(length / 4 * 3 - padding);
    var full = length - (padding ? 4 : 0);
    var out = 0;
    for (var i = 0; i < full; i += 4) {
      var quad = base64Value(text, i) << 18 | base64Value(text, i + 1) << 12 | base64Value(text, i + 2) << 6 | base64Value(text, i + 3);
      bytes[out++] = quad >> 16;
      bytes[out++] = quad >> 8 & 255;
      bytes[out++] = quad & 255;
    }
    if (padding) {
      var last = base64Value(text, full) << 18 | base64Value(text, full + 1) << 12;
      if (padding === 1) last |= base64Value(text, full + 2) << 6;
      bytes[out++] = last >> 16;
      if (padding === 1) bytes[out++] = last >> 8 & 255;
    }
    return bytes;
  }

  function decodeText(base64) { return utf8Decoder.decode(decodeBytes(base64)); }

  function encodeText(text) {
    var bytes = utf8Encoder.encode(text);
    var length = bytes.length;
    var out = new Uint8Array(Math.ceil(length / 3) * 4);
    var j = 0, i = 0, triple;
    for (; i + 2 < length; i += 3) {
      triple = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
      out[j++] = base64Codes[triple >> 18];
      out[j++] = base64Codes[triple >> 12 & 63];
      out[j++] = base64Codes[triple >> 6 & 63];
      out[j++] = base64Codes[triple & 63];
    }
    if (i < length) {
      triple = bytes[i] << 16 | (i + 1 < length ? bytes[i + 1] << 8 : 0);
      out[j++] = base64Codes[triple >> 18];
      out[j++] = base64Codes[triple >> 12 & 63];
      out[j++] = i + 1 < length ? base64Codes[triple >> 6 & 63] : 61;
      out[j++] = 61;
    }
    return utf8Decoder.decode(out); // ASCII, so UTF-8 decodes it as it stands
  }
  function decodeRecord(base64) { return JSON.parse(decodeText(base64)); }

  ace.config.set('basePath', 'ace-builds');
  ace.require('ace/ext/language_tools');
  var modelist = ace.require('ace/ext/modelist');
  var Range = ace.require('ace/range').Range;

  // Type stubs and windowed scripts are Python too (as in the native
  // editor); the stock mode list knows only ".py".
  function modeForPath(path) {
    if (/\.py[iw]$/i.test(path || '')) return 'ace/mode/python';
    return modelist.getModeForPath(path || '').mode;
  }

  var editor = ace.edit('editor');

  // A soft-wrapped session shown again would lay out every line's wrap up to
  // three times before its first frame: the editor measures the wrap width
  // with the gutter and scroll bar of the session shown before, then with its
  // own. The session's wrap from when it was last shown stands until the
  // editor has drawn it once; then the width is measured again, and only a
  // real change (a resized window) lays the lines out anew.
  var EditSession = ace.require('ace/edit_session').EditSession;
  var adjustWrapLimit = EditSession.prototype.adjustWrapLimit;
  EditSession.prototype.adjustWrapLimit = function (desiredLimit, printMargin) {
    if (this.$quelboWrapHeld) return false;
    return adjustWrapLimit.call(this, desiredLimit, printMargin);
  };
  function holdWrapUntilDrawn(session) {
    if (!session.getUseWrapMode() || !session.$wrapLimit) return;
    session.$quelboWrapHeld = true;
    var released = false;
    var release = function () {
      if (released) return;
      released = true;
      editor.renderer.off('afterRender', release);
      session.$quelboWrapHeld = false;
      if (editor.getSession() === session) editor.renderer.adjustWrapLimit();
    };
    editor.renderer.on('afterRender', release);
    setTimeout(release, 1000); // a page that draws nothing (hidden) still lets go
  }

  // The page's address names the theme it opens with and the appearance. The
  // editor starts in the stock light theme and loads another one
  // asynchronously, so it stays transparent until its first own theme has
  // loaded; a theme file that never loads must not hide the editor for good.
  var startup = new URLSearchParams(window.location.search);
  var startTheme = startup.get('theme');
  document.documentElement.classList.toggle('quelbo-dark', startup.get('dark') === '1');
  function revealEditor() { document.documentElement.classList.add('quelbo-theme-ready'); }
  if (/^ace\/theme\/[A-Za-z0-9_]+$/.test(startTheme || '')) {
    editor.renderer.once('themeLoaded', revealEditor);
    editor.setTheme(startTheme);
    setTimeout(revealEditor, 2000);
  } else {
    revealEditor();
  }

  editor.setOptions({
    enableBasicAutocompletion: true,
    enableSnippets: false,
    showPrintMargin: false,
    scrollPastEnd: 0.5,
    fixedWidthGutter: true,
  });
  editor.$blockScrolling = Infinity;

  var state = {
    sessionId: null,
    path: '',
    readOnly: false,
    settings: null,
    liveCompletionHeld: false,
    intelligence: { enabled: false, interpreterPath: '', pyrightReady: false, completionWords: [] },
    debugLine: null,
    debugMarker: null,
    breakpoints: [],
    nextRequest: 1,
    pendingCompletions: {},
    selectionStack: [],
    loading: false,
  };

  // ---- settings and appearance -------------------------------------------

  // A new font size keeps the line at the top of the view where it was.
  // The style sheet may have changed the size already: the rows drawn last
  // still tell which line was at the top.
  function setFontSizeKeepingPlace(size) {
    var renderer = editor.renderer;
    var session = editor.getSession();
    var top = session.getScrollTop() > 0 ? renderer.getFirstFullyVisibleRow() : 0;
    var lineHeight = renderer.lineHeight;
    editor.setFontSize(size);
    renderer.updateFontSize();
    // The gutter measures its cells' padding once: the style sheet that just
    // came may have changed it, so it measures again.
    if (renderer.$gutterLayer) {
      renderer.$gutterLayer.$padding = null;
      renderer.updateFull();
    }
    if (top > 0 && renderer.lineHeight !== lineHeight)
      session.setScrollTop(Math.floor(session.documentToScreenRow(top, 0) * renderer.lineHeight));
  }

  // Keys typed while a file loaded come in one burst once it shows: the list
  // that opens by itself would open in the middle of it and take a Return
  // that was typed to break the line.
  function applyLiveCompletion() {
    var live = !!state.settings && state.settings.auto_suggest_enabled !== false && !state.liveCompletionHeld;
    editor.setOption('enableLiveAutocompletion', live);
  }

  function applySettings(settings) {
    if (!settings) return;
    state.settings = settings;
    if (settings.theme_css) editor.setTheme(settings.theme_css);
    if (settings.fontSize) setFontSizeKeepingPlace(Math.max(8, settings.fontSize | 0));
    editor.setOption('showInvisibles', !!settings.showInvisibles);
    editor.renderer.setShowGutter(settings.gutter_visible !== false);
    editor.setOption('showLineNumbers', settings.lineNumbersx !== false);
    applyLiveCompletion();
    editor.setKeyboardHandler(settings.keybinding_path ? settings.keybinding_path : null);
    var session = editor.getSession();
    if (settings.soft_wrapx === false) {
      session.setUseWrapMode(false);
    } else {
      session.setUseWrapMode(true);
      session.setOption('wrap', 'free');
    }
    document.documentElement.classList.toggle('quelbo-dark', !!settings.is_dark);
  }

  // ---- decorations ------------------------------------------------------------

  function applyBreakpoints() {
    var session = editor.getSession();
    session.clearBreakpoints();
    state.breakpoints.forEach(function (line) {
      if (line >= 1) session.setBreakpoint(line - 1, 'quelbo-breakpoint');
    });
  }

  function applyDebugLine() {
    var session = editor.getSession();
    if (state.debugMarker !== null) {
      session.removeMarker(state.debugMarker);
      state.debugMarker = null;
    }
    // Only the rows that carry a decoration: a loop over every row costs a
    // gutter update per row, a noticeable pause in a long file.
    (session.$decorations || []).forEach(function (classes, row) {
      if (classes && classes.indexOf('quelbo-debug-line') !== -1) session.removeGutterDecoration(row, 'quelbo-debug-line');
    });
    if (state.debugLine === null) return;
    var debugRow = state.debugLine - 1;
    if (debugRow < 0 || debugRow >= session.getLength()) return;
    session.addGutterDecoration(debugRow, 'quelbo-debug-line');
    state.debugMarker = session.addMarker(new Range(debugRow, 0, debugRow, Infinity), 'quelbo-debug-line-marker', 'fullLine');
    editor.scrollToLine(debugRow, true, true, function () {});
  }

  // Each problem underlines the word it starts at (or one character), in
  // the colour of its severity; the session keeps its own underlines.
  function underlineDiagnostics(session, annotations) {
    (session.$quelboDiagnosticMarkers || []).forEach(function (id) { session.removeMarker(id); });
    session.$quelboDiagnosticMarkers = annotations.map(function (annotation) {
      var row = Math.min(annotation.row, session.getLength() - 1);
      var line = session.getLine(row);
      var column = Math.min(annotation.column, line.length);
      var end = column;
      while (end < line.length && /[\w$]/.test(line.charAt(end))) end++;
      if (end === column) {
        if (column < line.length) end = column + 1;
        else if (column > 0) column--;
      }
      var range = new Range(row, column, row, Math.max(end, column + 1));
      return session.addMarker(range, 'quelbo-diagnostic quelbo-diagnostic-' + annotation.type, 'text', true);
    });
  }

  // ---- status and change reports ------------------------------------------

  function lineEndingName(session) {
    var newline = session.getDocument().getNewLineCharacter();
    return newline === '\r\n' ? 'CRLF' : newline === '\r' ? 'CR' : 'LF';
  }

  function postStatus() {
    var session = editor.getSession();
    var cursor = editor.getCursorPosition();
    post('msg', {
      editor_status: {
        line: cursor.row + 1,
        column: cursor.column + 1,
        lineEnding: lineEndingName(session),
        usesSpaces: session.getUseSoftTabs(),
        tabSize: session.getTabSize(),
      },
    });
  }

  // A burst of edits is reported once, with the edits themselves.
  var changeTimer = null;
  function scheduleChangeReport() {
    if (changeTimer !== null) clearTimeout(changeTimer);
    changeTimer = setTimeout(function () {
      changeTimer = null;
      postDocumentChanges();
    }, 60);
  }

  var statusTimer = null;
  function scheduleStatus() {
    if (statusTimer !== null) return;
    statusTimer = setTimeout(function () {
      statusTimer = null;
      postStatus();
    }, 30);
  }

  // ---- project language requests -------------------------------------------

  function postLanguageRequest(feature, extra) {
    var cursor = editor.getCursorPosition();
    var body = {
      feature: feature,
      line: cursor.row,
      column: cursor.column,
      content: encodeText(editor.getValue()),
    };
    for (var key in extra || {}) body[key] = extra[key];
    post('msg', { project_language_request: body });
  }

  // The application asks for the new name in a dialog of its own and
  // answers through main.rename_symbol_to.
  function renameSymbol() {
    var word = editor.getSelectedText() || editor.getSession().getTextRange(editor.selection.getWordRange());
    post('msg', { rename_requested: { word: encodeText(word || '') } });
  }

  // Rename Symbol's edits, each [offset, length, text] in its session's
  // text: every session takes its own as one undo step, and the shown one
  // keeps the caret where it was in its line. Nothing changes when one of
  // the sessions is gone.
  function applyRenameEdits(payload) {
    var targets = [];
    var bySession = payload.sessions || {};
    for (var id in bySession) {
      var entry = documentSessions[id];
      if (!entry || entry.session === editor.getSession()) return false;
      targets.push({ session: entry.session, edits: bySession[id] });
    }
    if (payload.shown) {
      if (state.readOnly || editor.getReadOnly()) return false;
      targets.push({ session: editor.getSession(), edits: payload.shown, shown: true });
    }
    targets.forEach(function (target) {
      var session = target.session;
      var doc = session.getDocument();
      var caret = target.shown ? editor.getCursorPosition() : null;
      var ranges = target.edits.map(function (edit) {
        return Range.fromPoints(doc.indexToPosition(edit[0]), doc.indexToPosition(edit[0] + edit[1]));
      });
      var undo = session.getUndoManager();
      if (undo && undo.startNewGroup) undo.startNewGroup();
      for (var i = ranges.length - 1; i >= 0; i--) session.replace(ranges[i], target.edits[i][2]);
      if (undo && undo.startNewGroup) undo.startNewGroup();
      if (caret) {
        editor.clearSelection();
        editor.moveCursorTo(caret.row, Math.min(caret.column, session.getLine(caret.row).length));
      }
    });
    return true;
  }

  // The texts of the kept sessions named, by session id.
  function sessionTexts(ids) {
    var texts = {};
    ids.forEach(function (id) {
      var entry = documentSessions[id];
      if (entry) texts[id] = entry.session.getValue();
    });
    return texts;
  }

  // The partial word at pos follows a dot: a member access ("module.na").
  function followsDot(session, pos, prefix) {
    var column = pos.column - (prefix || '').length;
    return column > 0 && session.getLine(pos.row).charAt(column - 1) === '.';
  }

  var projectCompleter = {
    identifierRegexps: [/[a-zA-Z_0-9\$\-\u00A2-\u2000\u2070-\uFFFF]/],
    // A dot opens the list by itself with the members the server knows.
    triggerCharacters: ['.'],
    getCompletions: function (ed, session, pos, prefix, callback) {
      var member = followsDot(session, pos, prefix);
      // A popup shown while typing asks again after each key; once the word
      // has ended ("Square(1)") it would ask with nothing typed and offer every
      // name, and Return would then insert one instead of breaking the line.
      if (!prefix && !member && ed.completer && ed.completer.autoShown) {
        ed.completer.detach();
        callback(null, []);
        return;
      }
      var words = (member ? [] : state.intelligence.completionWords || []).map(function (word) {
        return { caption: word, value: word, meta: 'project', score: 10 };
      });
      if (!state.intelligence.enabled || !/python/.test(session.getMode().$id || '')) {
        callback(null, words);
        return;
      }
      var requestID = 'completion-' + state.nextRequest++;
      state.pendingCompletions[requestID] = function (completions) {
        // The server sends its best entries first; the list keeps that order
        // among the entries that match what was typed.
        callback(null, words.concat(completions.map(function (item, index) {
          return {
            caption: item.label,
            value: item.insertText || item.label,
            meta: item.detail || 'python',
            score: 100 + completions.length - index,
          };
        })));
      };
      postLanguageRequest('completion', { requestID: requestID });
    },
  };
  // After a dot only the server knows the members: the keywords and the
  // words of the page would bury them.
  function membersOnlyFromTheServer(completer) {
    var wrapped = Object.create(completer);
    wrapped.getCompletions = function (ed, session, pos, prefix, callback) {
      if (followsDot(session, pos, prefix)) callback(null, []);
      else completer.getCompletions(ed, session, pos, prefix, callback);
    };
    return wrapped;
  }
  // The editor's Python mode still lists builtins that Python 3 dropped.
  var python2Names = ['apply', 'basestring', 'binfile', 'buffer', 'cmp', 'coerce', 'execfile', 'intern', 'long',
                      'raw_input', 'reduce', 'reload', 'unichr', 'unicode', 'xrange'];
  function withoutPython2Names(completer) {
    var wrapped = Object.create(completer);
    wrapped.getCompletions = function (ed, session, pos, prefix, callback) {
      completer.getCompletions(ed, session, pos, prefix, function (error, items) {
        if (/python/.test(session.getMode().$id || '') && items) {
          items = items.filter(function (item) { return python2Names.indexOf(item.value || item.caption) < 0; });
        }
        callback(error, items);
      });
    };
    return wrapped;
  }
  // Nothing is proposed inside a comment.
  function inComment(session, pos) {
    var token = session.getTokenAt(pos.row, pos.column);
    return !!(token && /comment/.test(token.type || ''));
  }
  function notInComments(completer) {
    var wrapped = Object.create(completer);
    wrapped.getCompletions = function (ed, session, pos, prefix, callback) {
      if (inComment(session, pos)) callback(null, []);
      else completer.getCompletions(ed, session, pos, prefix, callback);
    };
    return wrapped;
  }
  editor.completers = [projectCompleter].concat((editor.completers || []).map(function (completer) {
    return withoutPython2Names(membersOnlyFromTheServer(completer));
  })).map(notInComments);

  // Return and Tab take the highlighted entry of the completion list. The
  // entry that is exactly the typed word comes first, and a list that opened
  // by itself closes once the typed word is complete, so Return after a whole
  // word ("import re") breaks the line rather than replacing the word. The
  // highlight stays at the best match as the list narrows; it follows an
  // entry only once the user picked that entry by moving.
  function guardLiveCompletion() {
    var autocomplete = ace.require('ace/autocomplete');
    var Autocomplete = autocomplete.Autocomplete;
    var HashHandler = ace.require('ace/keyboard/hash_handler').HashHandler;
    var FilteredList = autocomplete.FilteredList;
    function entryText(item) { return item ? (item.value || item.caption || '') : ''; }
    if (FilteredList && !FilteredList.prototype.$quelboExactFirst) {
      var setFilter = FilteredList.prototype.setFilter;
      FilteredList.prototype.setFilter = function (text) {
        setFilter.call(this, text);
        var exact = [], others = [];
        this.filtered.forEach(function (item) { (text && entryText(item) === text ? exact : others).push(item); });
        this.filtered = exact.concat(others);
      };
      FilteredList.prototype.$quelboExactFirst = true;
    }
    var completer = Autocomplete.for(editor);
    completer.stickySelectionDelay = -1;
    function typedWordIsComplete() {
      var list = completer.completions;
      return !!(list && list.filterText && list.filtered.length && entryText(list.filtered[0]) === list.filterText);
    }
    function caretInComment() {
      return inComment(editor.getSession(), editor.getCursorPosition());
    }
    // Whether the list is one of the word before the caret now, and the
    // entry (when given) completes that word. Typed fast, the answer gathered
    // for an earlier word can come in while the next one is typed, and a
    // list can still be filtered for fewer letters than were typed since.
    var completionUtil = ace.require('ace/autocomplete/util');
    function listIsForTheWordAtTheCaret(entry) {
      var list = completer.completions;
      var base = completer.base;
      if (!list || !base) return false;
      var pos = editor.getCursorPosition();
      var word = completionUtil.getCompletionPrefix(editor);
      if (base.row !== pos.row || base.column !== pos.column - word.length) return false;
      if (list.filterText === word) return true;
      if (word.indexOf(list.filterText) !== 0) return false;
      return entry === undefined || entryText(entry).toLowerCase().indexOf(word.toLowerCase()) === 0;
    }
    function typingANumber() {
      return /^[0-9]/.test(completionUtil.getCompletionPrefix(editor));
    }
    var openPopup = completer.openPopup;
    completer.openPopup = function () {
      // A list gathered for the text before a comment began never shows in it.
      // Nor one for a number: no name begins with a digit, and the list's
      // loose matching would offer "coverage_6" for "6".
      if (this.autoShown && (typedWordIsComplete() || caretInComment() || typingANumber() || !listIsForTheWordAtTheCaret())) {
        // The editor styles the popup as soon as this returns. Before the
        // first list of the page there is none, and the error would break
        // off the key that asked for the list: the text input would then
        // type that key again with the next one ("x" then " " gave "xx ").
        if (!this.popup) this.$init();
        this.detach();
        return;
      }
      return openPopup.apply(this, arguments);
    };
    var stock = Autocomplete.prototype.commands;
    var moved = false;
    function moving(name) {
      return function (ed) {
        moved = true;
        completer.stickySelection = true;
        return stock[name](ed);
      };
    }
    var commands = {};
    for (var key in stock) commands[key] = stock[key];
    ['Up', 'Down', 'Ctrl-Up|Ctrl-Home', 'Ctrl-Down|Ctrl-End', 'PageUp', 'PageDown'].forEach(function (name) {
      commands[name] = moving(name);
    });
    commands.Return = function (ed) {
      // While the list is still being gathered nothing is shown to choose:
      // the popup holds the entries of an earlier list.
      var shown = completer.popup && completer.popup.isOpen;
      var row = shown ? completer.popup.getRow() : -1;
      var chosen = row >= 0 ? completer.popup.getData(row) : null;
      var typed = completer.completions ? completer.completions.filterText : '';
      if (!chosen || caretInComment() || !listIsForTheWordAtTheCaret(chosen) || (!moved && typed && entryText(chosen) === typed)) {
        completer.detach();
        return false; // the word is already there: the editor's own Return breaks the line
      }
      return takeEntry(ed, chosen, 'Return');
    };
    // The entry replaces the whole word typed so far, also the letters the
    // list was not filtered for yet.
    function takeEntry(ed, chosen, key) {
      var word = completionUtil.getCompletionPrefix(editor);
      if (completer.completions.filterText === word) return stock[key](ed);
      completer.completions.setFilter(word);
      return completer.insertMatch(chosen);
    }
    // Tab takes only an entry of the word being typed; otherwise it indents.
    commands.Tab = function (ed) {
      var shown = completer.popup && completer.popup.isOpen;
      var chosen = shown && completer.popup.getRow() >= 0 ? completer.popup.getData(completer.popup.getRow()) : null;
      if (!chosen || !listIsForTheWordAtTheCaret(chosen)) {
        completer.detach();
        return false;
      }
      return takeEntry(ed, chosen, 'Tab');
    };
    completer.commands = commands;
    completer.keyboardHandler = new HashHandler();
    completer.keyboardHandler.bindKeys(commands);
    var showPopup = completer.showPopup;
    completer.showPopup = function () {
      moved = false;
      return showPopup.apply(this, arguments);
    };
    // A dot typed while the list of the word before it is open starts a new
    // list, of the members (the open one would only filter itself away).
    editor.commands.on('afterExec', function (event) {
      if (event.command.name === 'insertstring' && event.args === '.' && completer.activated) completer.detach();
    }, true);
  }
  guardLiveCompletion();

  // ---- hover popup -------------------------------------------------------------

  var hover = document.getElementById('hover');
  function hideHover() { hover.style.display = 'none'; }
  // Documentation arrives as Markdown. It is drawn from escaped text with
  // a few tags of our own (code blocks, inline code, emphasis, headings,
  // links as plain text), so nothing in a docstring can add markup.
  function escapeHTML(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  }
  function inlineMarkdown(escaped) {
    var parts = escaped.split(/(`[^`\n]+`)/);
    return parts.map(function (part, index) {
      if (index % 2 === 1) return '<code>' + part.slice(1, -1) + '</code>';
      return part
        .replace(/\[([^\]\n]+)\]\([^)\n]*\)/g, '$1')
        .replace(/\*\*([^*\n]+)\*\*/g, '<strong>$1</strong>')
        .replace(/(^|[^\w*])\*([^*\n]+)\*(?!\w)/g, '$1<em>$2</em>')
        .replace(/(^|[^\w_])_([^_\n]+)_(?!\w)/g, '$1<em>$2</em>');
    }).join('');
  }
  function markdownToHTML(text) {
    var html = [];
    var paragraph = [];
    function flush() {
      if (paragraph.length) html.push('<p>' + inlineMarkdown(paragraph.join('\n')) + '</p>');
      paragraph = [];
    }
    var lines = escapeHTML(String(text || '')).split(/\r\n|\r|\n/);
    for (var i = 0; i < lines.length; i++) {
      var line = lines[i];
      var fence = /^\s*(```|~~~)/.exec(line);
      if (fence) {
        flush();
        var code = [];
        for (i++; i < lines.length && lines[i].trim().indexOf(fence[1]) !== 0; i++) code.push(lines[i]);
        html.push('<pre><code>' + code.join('\n') + '</code></pre>');
        continue;
      }
      var heading = /^\s{0,3}(#{1,6})\s+(.*)$/.exec(line);
      if (heading) {
        flush();
        html.push('<div class="quelbo-doc-heading">' + inlineMarkdown(heading[2]) + '</div>');
        continue;
      }
      if (/^\s*(-{3,}|\*{3,}|_{3,})\s*$/.test(line)) {
        flush();
        html.push('<hr>');
        continue;
      }
      if (!line.trim()) flush();
      else paragraph.push(line);
    }
    flush();
    return html.join('');
  }

  function showHover(text) {
    hover.innerHTML = markdownToHTML(text);
    var rect = cursorRect();
    hover.style.display = 'block';
    var top = rect.y + rect.height + 4;
    if (top + hover.offsetHeight > window.innerHeight) top = Math.max(0, rect.y - hover.offsetHeight - 4);
    hover.style.left = Math.max(0, Math.min(rect.x, window.innerWidth - hover.offsetWidth - 4)) + 'px';
    hover.style.top = top + 'px';
  }
  document.addEventListener('keydown', function (event) { if (event.key === 'Escape') hideHover(); }, true);
  document.addEventListener('mousedown', function (event) { if (!hover.contains(event.target)) hideHover(); }, true);

  function cursorRect() {
    var cursor = editor.getCursorPosition();
    var point = editor.renderer.textToScreenCoordinates(cursor.row, cursor.column);
    return { x: point.pageX, y: point.pageY, height: editor.renderer.lineHeight };
  }

  // ---- commands -----------------------------------------------------------------

  function toggleCase() {
    var range = editor.getSelectionRange();
    if (range.isEmpty()) range = editor.selection.getWordRange();
    var text = editor.getSession().getTextRange(range);
    var next = text === text.toUpperCase() ? text.toLowerCase() : text.toUpperCase();
    editor.getSession().replace(range, next);
    editor.selection.setSelectionRange(new Range(range.start.row, range.start.column, range.start.row, range.start.column + next.length));
  }

  function extendSelection() {
    var session = editor.getSession();
    var range = editor.getSelectionRange();
    state.selectionStack.push(range.clone());
    var next;
    if (range.isEmpty()) next = editor.selection.getWordRange();
    else if (range.start.row === range.end.row && !(range.start.column === 0 && range.end.column === session.getLine(range.end.row).length))
      next = new Range(range.start.row, 0, range.end.row, session.getLine(range.end.row).length);
    else {
      var lastRow = session.getLength() - 1;
      next = new Range(0, 0, lastRow, session.getLine(lastRow).length);
    }
    editor.selection.setSelectionRange(next);
  }

  function shrinkSelection() {
    var previous = state.selectionStack.pop();
    if (previous) editor.selection.setSelectionRange(previous);
    else editor.clearSelection();
  }

  var commands = {
    projectFindReferences: function () { postLanguageRequest('references'); },
    projectRenameSymbol: renameSymbol,
    projectGoToDefinition: function () { postLanguageRequest('definition'); },
    projectQuickDocumentation: function () { postLanguageRequest('hover'); },
    startAutocomplete: function () { editor.execCommand('startAutocomplete'); },
    selectNextOccurrence: function () { editor.execCommand('selectMoreAfter'); },
    selectAllOccurrences: function () { editor.execCommand('findAll'); },
    duplicateSelection: function () { editor.execCommand('duplicateSelection'); },
    toggleBlockSelection: function () {
      if (editor.inMultiSelectMode) editor.exitMultiSelectMode();
      else editor.selection.toggleBlockSelection ? editor.selection.toggleBlockSelection() : editor.execCommand('splitSelectionIntoLines');
    },
    toggleFold: function () { editor.execCommand('toggleFoldWidget'); },
    unfoldAll: function () { editor.execCommand('unfoldall'); },
    togglecomment: function () { editor.execCommand('togglecomment'); },
    movelinesup: function () { editor.execCommand('movelinesup'); },
    movelinesdown: function () { editor.execCommand('movelinesdown'); },
    joinlines: function () { editor.execCommand('joinlines'); },
    togglecase: toggleCase,
    extendSelection: extendSelection,
    shrinkSelection: shrinkSelection,
    // Find asked again while its field already has the typing (the key and
    // the menu both answer Ctrl+F) leaves the field as it is: showing it
    // again would select what was typed, and the next key would replace it.
    find: function () {
      var box = editor.searchBox;
      if (box && box.active && document.activeElement === box.searchInput) return;
      editor.execCommand('find');
    },
    findnext: function () { editor.execCommand('findnext'); },
    findprevious: function () { editor.execCommand('findprevious'); },
    replace: function () { editor.execCommand('replace'); },
    undo: function () { editor.undo(); },
    redo: function () { editor.redo(); },
  };

  // ---- one session per open document -----------------------------------------------
  // Every open document keeps its own session, so showing it again brings back
  // its text, caret, scroll, folds and undo at once instead of a new load.

  var documentSessions = {};
  var sessionSerial = 0;

  // FNV-1a over the UTF-16 units; the host computes the same over its copy.
  function textHash(text) {
    var hash = 0x811c9dc5;
    for (var i = 0; i < text.length; i++) {
      hash ^= text.charCodeAt(i);
      hash = Math.imul(hash, 0x01000193);
    }
    return hash >>> 0;
  }

  function rememberDocumentSession(id, path, session) {
    var older = documentSessions[id];
    if (older && older.session !== session && older.session !== editor.getSession()) older.session.destroy();
    documentSessions[id] = { session: session, path: path || '' };
    // The reports of this session name it apart from an earlier session of the same file.
    session.$quelboToken = id + ':' + (++sessionSerial);
  }

  function forgetDocumentSession(id) {
    var entry = documentSessions[id];
    if (!entry) return false;
    delete documentSessions[id];
    if (entry.session !== editor.getSession()) entry.session.destroy();
    return true;
  }

  // The settings a session holds itself (the editor keeps the others); a
  // kept session may have missed a change while it was not shown.
  function applySessionSettings(session, settings) {
    if (!settings) return;
    var wrap = settings.soft_wrapx !== false;
    if (session.getUseWrapMode() !== wrap) session.setUseWrapMode(wrap);
    if (wrap && session.getOption('wrap') !== 'free') session.setOption('wrap', 'free');
  }

  // The length and hash of a session's text, kept until its next edit.
  function sessionDigest(session) {
    if (!session.$quelboDigest) {
      var value = session.getValue();
      session.$quelboDigest = { length: value.length, hash: textHash(value) };
    }
    return session.$quelboDigest;
  }

  // Shows the kept session of a document when it still holds the text the
  // host expects (its length and hash), answering the number of its last
  // edit report; false when there is none to show. What the shown file needs
  // besides (read-only or not, its problems, the language state) comes in
  // the same call, so a switch draws the editor once.
  function showDocumentSession(id, length, hash, extrasBase64) {
    var entry = documentSessions[id];
    if (!entry) return false;
    var digest = sessionDigest(entry.session);
    if (digest.length !== length || digest.hash !== hash) {
      forgetDocumentSession(id);
      return false;
    }
    // The host starts its copy from this text: edits not reported are in it.
    entry.session.$quelboChanges = [];
    entry.session.$quelboLength = digest.length;
    var outgoing = editor.getSession();
    if (outgoing !== entry.session) {
      // The digest of the session going is made once the switch is drawn,
      // so the switch back finds it ready.
      setTimeout(function () { if (!outgoing.destroyed) sessionDigest(outgoing); }, 100);
      // The debugger's line belongs to the session it was drawn in.
      state.debugLine = null;
      applyDebugLine();
      hideHover();
      if (editor.completer && editor.completer.activated) editor.completer.detach();
      state.sessionId = id;
      state.path = entry.path;
      holdWrapUntilDrawn(entry.session);
      editor.setSession(entry.session);
      applySessionSettings(entry.session, state.settings);
    }
    var extras = extrasBase64 ? decodeRecord(extrasBase64) : {};
    state.readOnly = false;
    editor.setReadOnly(!!extras.readOnly);
    if (extras.intelligence) applyIntelligence(extras.intelligence);
    if (extras.diagnostics) applyDiagnostics(extras.diagnostics);
    editor.focus();
    postStatus();
    return { sequence: entry.session.$quelboSequence || 0, session: entry.session.$quelboToken };
  }

  // ---- edits reported as they are made ---------------------------------------------
  // The host keeps its own copy of the shown document by applying the edits
  // of each report: [insert (1) or remove (0), start row, start column, end
  // row, end column, lines, line break]. The line break is the editor's at
  // that edit (it picks another one when the text had none). Reports of a session are numbered, and carry the
  // length the text should have then, so the host sees when it has missed one
  // (it then reads the whole text).

  function joinedLength(lines, newline) {
    var length = (lines.length - 1) * newline.length;
    for (var i = 0; i < lines.length; i++) length += lines[i].length;
    return length;
  }

  function noteDocumentChange(session, delta) {
    session.$quelboDigest = null;
    var newline = session.getDocument().getNewLineCharacter();
    var length = joinedLength(delta.lines, newline);
    session.$quelboLength = (session.$quelboLength || 0) + (delta.action === 'insert' ? length : -length);
    if (!session.$quelboChanges) session.$quelboChanges = [];
    session.$quelboChanges.push([delta.action === 'insert' ? 1 : 0, delta.start.row, delta.start.column,
                                 delta.end.row, delta.end.column, delta.lines, newline]);
  }

  function takeSessionChanges(id, session) {
    var changes = session.$quelboChanges || [];
    session.$quelboChanges = [];
    if (changes.length) session.$quelboSequence = (session.$quelboSequence || 0) + 1;
    return {
      id: session.$quelboToken,
      sequence: session.$quelboSequence || 0,
      edits: changes,
      newline: session.getDocument().getNewLineCharacter(),
      length: session.$quelboLength || 0,
    };
  }

  function postDocumentChanges() {
    var reports = [];
    for (var id in documentSessions) {
      var session = documentSessions[id].session;
      if (session.$quelboChanges && session.$quelboChanges.length) reports.push(takeSessionChanges(id, session));
    }
    if (reports.length) post('msg', { changed_content: true, content_changes: reports, send_content_to_preview: true });
  }

  // The edits of the shown document not reported yet, with the length and
  // hash of its text; with `withText`, the text itself.
  function takeDocumentChanges(withText) {
    var session = editor.getSession();
    if (state.sessionId === null || !documentSessions[state.sessionId]) return null;
    var report = takeSessionChanges(state.sessionId, session);
    var value = session.getValue();
    session.$quelboLength = report.length = value.length;
    report.hash = textHash(value);
    if (withText) report.content = encodeText(value);
    return report;
  }

  // ---- the host's input marker ------------------------------------------------------
  // Keys reach the page on another road than the host's scripts, so a script
  // run right after a keystroke can come first. When the host needs the text
  // as typed, it follows the keys it passed on with a marker key (F13 to F24
  // with Ctrl, Alt, Shift and Meta held): once the marker is here, every key
  // before it has been handled. The marker itself does nothing in the page.
  function isInputMarker(event) {
    return event.keyCode >= 124 && event.keyCode <= 135 && event.ctrlKey && event.altKey && event.shiftKey && event.metaKey;
  }
  window.addEventListener('keydown', function (event) {
    if (!isInputMarker(event)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    post('msg', { input_marker: event.keyCode });
  }, true);
  window.addEventListener('keyup', function (event) {
    if (!isInputMarker(event)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }, true);

  // ---- keys and clicks of the application's keymap -----------------------------------

  // The application's keymap decides every key it lists: the editor's own
  // binding of such a key goes, and the key does what the keymap says in the
  // page (or nothing here, when a menu of the window takes it). Entries are
  // [key as "Ctrl+Shift+Z", command name or ''].
  function applyKeymap(entries) {
    (entries || []).forEach(function (entry) {
      var key = String(entry[0] || '');
      var name = String(entry[1] || '');
      if (!key) return;
      editor.commands.bindKey(key, null);
      if (name === 'window') editor.commands.bindKey(key, { name: 'quelbo-window', exec: function () {}, readOnly: true });
      else if (name && editor.commands.byName[name]) editor.commands.bindKey(key, name);
      else if (commands[name]) editor.commands.bindKey(key, { name: 'quelbo-' + name, exec: commands[name], readOnly: true });
    });
  }

  // The caret blinks while the user works and holds still once nothing has
  // happened for a while, as desktop text fields do: every blink draws a
  // frame, and a window left open would draw them for hours.
  var caretRestMilliseconds = 10000;
  // Until the user first acts, the caret of a page that just opened rests
  // after a moment: the window's first seconds draw nothing for it.
  var caretRestBeforeUseMilliseconds = 1000;
  var userHasActed = false;
  var cursorLayer = editor.renderer.$cursorLayer;
  var caretResting = false;
  var caretRestTimer = null;
  var restartCaret = cursorLayer.restartTimer;
  // The editor restarts the caret on every redraw and resets its blinking
  // when the read-only state changes; a resting caret stays still through both.
  cursorLayer.restartTimer = function () {
    if (caretResting) this.isBlinking = false;
    return restartCaret.apply(this, arguments);
  };
  function wakeCaret() {
    if (caretRestTimer !== null) clearTimeout(caretRestTimer);
    caretRestTimer = setTimeout(function () {
      caretRestTimer = null;
      caretResting = true;
      cursorLayer.setBlinking(false);
    }, userHasActed ? caretRestMilliseconds : caretRestBeforeUseMilliseconds);
    if (!caretResting) return;
    caretResting = false;
    cursorLayer.setBlinking(!editor.getReadOnly() && editor.getOption('cursorStyle') !== 'wide');
  }
  function wakeCaretByUser() {
    userHasActed = true;
    layOutHeldWraps();
    releaseBackgroundTokens();
    wakeCaret();
  }

  // The editor works out the tokens of every row of a file in the
  // background, a slice at a time, from a moment after it shows: for a long
  // module that is a second or more of the page's processor that nobody
  // sees. Until the user first acts only the rows drawn take their tokens
  // (the drawn rows work theirs out as they are drawn); the whole file's
  // follow the first key, click, wheel turn or press on the scroll bar.
  var heldTokenizers = [];
  function holdBackgroundTokens(session) {
    var tokenizer = session.bgTokenizer;
    if (userHasActed || !tokenizer || tokenizer.$quelboHeld) return;
    // A mode already loaded has set the first slice going.
    tokenizer.$quelboHeld = { asked: !!tokenizer.running };
    tokenizer.stop();
    // A start still drops the tokens a change made stale; it only runs no slice.
    tokenizer.start = function (row) {
      Object.getPrototypeOf(this).start.call(this, row);
      this.stop();
      this.$quelboHeld.asked = true;
    };
    tokenizer.scheduleStart = function () { this.$quelboHeld.asked = true; };
    heldTokenizers.push(tokenizer);
  }
  function releaseBackgroundTokens() {
    heldTokenizers.splice(0).forEach(function (tokenizer) {
      var asked = tokenizer.$quelboHeld.asked;
      delete tokenizer.start;
      delete tokenizer.scheduleStart;
      delete tokenizer.$quelboHeld;
      if (asked && tokenizer.doc) tokenizer.scheduleStart();
    });
  }
  // A soft-wrapped file has every line's wrap laid out before its first
  // frame: for a long module most of the page's work before it shows, for
  // rows far below the view. Until the user first acts, a long file's wrap
  // is laid out only from the top to some way past the rows asked about
  // (drawn, or placed by a call such as going to a line); the rows below
  // count as one screen row each (only the scroll bar's thumb shows it) and
  // are laid out at the first key, click, wheel turn or press on the scroll
  // bar, or when the text changes. Rows above the view never change their
  // place, so the view stays where it is.
  var wrapRowsAhead = 300;
  var wrapHeld = [];
  var updateWrapData = EditSession.prototype.$updateWrapData;
  EditSession.prototype.$updateWrapData = function (firstRow, lastRow) {
    var length = this.getLength();
    if (this.$quelboWrapFrom === undefined && !userHasActed && firstRow === 0 && lastRow >= length - 1
        && length > 2 * wrapRowsAhead) {
      this.$quelboWrapFrom = 0;
      var session = this;
      this.on('change', this.$quelboWrapOnChange = function (delta) { layOutHeldWrap(session, delta.start.row); });
      wrapHeld.push(this);
    }
    var from = this.$quelboWrapFrom;
    if (from === undefined) return updateWrapData.call(this, firstRow, lastRow);
    for (var row = Math.max(firstRow, from); row <= lastRow && row < length; row++) this.$wrapData[row] = [];
    if (firstRow < from) updateWrapData.call(this, firstRow, Math.min(lastRow, from - 1));
    wrapThrough(this, wrapRowsAhead);
  };
  // Lays the held wrap out through `row` and some rows past it.
  function wrapThrough(session, row) {
    var from = session.$quelboWrapFrom;
    if (from === undefined || row < from) return;
    var last = Math.min(session.getLength() - 1, row + wrapRowsAhead);
    session.$quelboWrapFrom = last + 1;
    updateWrapData.call(session, from, last);
    session.$resetRowCache(from);
  }
  var documentToScreenPosition = EditSession.prototype.documentToScreenPosition;
  EditSession.prototype.documentToScreenPosition = function (docRow, docColumn) {
    if (this.$quelboWrapFrom !== undefined) wrapThrough(this, typeof docRow === 'number' ? docRow : docRow.row);
    return documentToScreenPosition.call(this, docRow, docColumn);
  };
  editor.renderer.on('beforeRender', function () {
    var session = editor.getSession(), renderer = editor.renderer;
    if (session.$quelboWrapFrom === undefined || !renderer.lineHeight) return;
    var bottom = Math.ceil((session.getScrollTop() + renderer.$size.scrollerHeight) / renderer.lineHeight);
    wrapThrough(session, session.screenToDocumentRow(bottom, 0));
  });
  // From `changedRow` when an edit moved the rows held.
  function layOutHeldWrap(session, changedRow) {
    var from = session.$quelboWrapFrom;
    if (from === undefined) return;
    if (changedRow !== undefined) from = Math.min(from, changedRow);
    delete session.$quelboWrapFrom;
    session.off('change', session.$quelboWrapOnChange);
    wrapHeld.splice(wrapHeld.indexOf(session), 1);
    if (!session.getUseWrapMode()) return;
    updateWrapData.call(session, from, session.getLength() - 1);
    session.$resetRowCache(from);
    session._signal('changeWrapLimit');
  }
  function layOutHeldWraps() { wrapHeld.slice().forEach(function (session) { layOutHeldWrap(session); }); }

  editor.renderer.scrollBarV.element.addEventListener('mousedown', wakeCaretByUser, true);
  ['focus', 'changeSelection', 'changeSession'].forEach(function (name) {
    editor.on(name, wakeCaret);
  });
  ['input', 'mousedown', 'mousewheel'].forEach(function (name) {
    editor.on(name, wakeCaretByUser);
  });
  editor.commands.on('afterExec', wakeCaretByUser);
  // A command finds the whole file laid out (Page Down counts screen rows).
  editor.commands.on('exec', layOutHeldWraps);
  wakeCaret();

  // Alt+click adds a caret; Ctrl+click only places the caret (no second one).
  editor.on('mousedown', function (event) {
    var dom = event.domEvent;
    if (dom.button !== 0 || dom.shiftKey || dom.metaKey || dom.altKey === dom.ctrlKey) return;
    var position = event.getDocumentPosition();
    if (dom.altKey) {
      editor.selection.addRange(new Range(position.row, position.column, position.row, position.column));
    } else {
      if (editor.inMultiSelectMode) editor.exitMultiSelectMode();
      editor.selection.moveToPosition(position);
    }
    editor.focus();
    event.stop();
  }, true);

  // ---- the object the application calls -------------------------------------------

  var main = {
    new_aces_editor_session: function (contentBase64, settingsBase64) {
      var content = decodeRecord(contentBase64);
      var settings = decodeRecord(settingsBase64);
      var mode = modeForPath(content.path);
      var text = content.staged ? (state.stagedText || []).join('') : (content.contents || '');
      state.stagedText = null;
      var session = ace.createEditSession(text, mode);
      holdBackgroundTokens(session);
      session.setUndoManager(new ace.UndoManager());
      state.sessionId = content.id;
      state.path = content.path || '';
      state.readOnly = false;
      state.loading = true;
      editor.setSession(session);
      rememberDocumentSession(content.id, state.path, session);
      editor.setReadOnly(false);
      state.debugMarker = null;
      applySettings(settings);
      applyBreakpoints();
      applyDebugLine();
      attachSession(session);
      state.loading = false;
      editor.focus();
      postStatus();
      var value = session.getValue();
      session.$quelboLength = value.length;
      return { length: value.length, hash: textHash(value), session: session.$quelboToken };
    },
    // A large document arrives in pieces before the session that shows it.
    stage_text_piece: function (index, pieceBase64) {
      if (index === 0) state.stagedText = [];
      state.stagedText.push(decodeText(pieceBase64));
      return true;
    },
    // A document that could not be read: an empty page that takes no typing.
    show_unreadable_document: function () {
      var session = ace.createEditSession('', 'ace/mode/text');
      state.sessionId = null;
      state.readOnly = true;
      editor.setSession(session);
      editor.setReadOnly(true);
      state.debugMarker = null;
      return true;
    },
    update_editorx: function (settingsBase64) {
      applySettings(decodeRecord(settingsBase64));
      return true;
    },
    set_font_size: function (size) {
      setFontSizeKeepingPlace(Math.max(8, parseInt(size, 10) || 14));
      return true;
    },
    get_content: function () {
      return { content: encodeText(editor.getValue()) };
    },
    // One undo step that changes only what differs (edits of the text as the
    // page holds it, [location, length, text] in ascending order); undo puts
    // the caret back where it was. Edits that would not give the new text
    // (the page moved on meanwhile) give way to the whole text.
    replace_content_undoable: function (textBase64, editsBase64) {
      if (state.readOnly) throw new Error('the document is read-only');
      var session = editor.getSession();
      var doc = session.getDocument();
      var text = decodeText(textBase64);
      var edits = editsBase64 ? JSON.parse(decodeText(editsBase64)) : [];
      if (session.getValue() === text) return true;
      var undo = session.getUndoManager();
      var selectionBefore = editor.selection.toJSON();
      if (undo.startNewGroup) undo.startNewGroup();
      session.mergeUndoDeltas = false;
      for (var i = edits.length - 1; i >= 0; i--) {
        var start = doc.indexToPosition(edits[i][0], 0);
        var end = doc.indexToPosition(edits[i][0] + edits[i][1], 0);
        session.replace(new Range(start.row, start.column, end.row, end.column), edits[i][2]);
      }
      if (session.getValue() !== text) {
        var lastRow = session.getLength() - 1;
        session.replace(new Range(0, 0, lastRow, session.getLine(lastRow).length), text);
      }
      if (undo.lastDeltas) undo.lastDeltas.selectionBefore = selectionBefore;
      return true;
    },
    // What the editor's menu needs to know to enable its commands.
    menu_state: function () {
      var undo = editor.getSession().getUndoManager();
      return {
        readOnly: !!(state.readOnly || editor.getReadOnly()),
        selection: !editor.selection.isEmpty(),
        undo: !!(undo && undo.hasUndo()),
        redo: !!(undo && undo.hasRedo()),
      };
    },
    get_selection_range: function () {
      var doc = editor.getSession().getDocument();
      var range = editor.getSelectionRange();
      var start = doc.positionToIndex(range.start);
      var end = doc.positionToIndex(range.end);
      return { location: start, length: end - start };
    },
    // The caret at the line and column; with a length, the characters from
    // there selected (the caret at their end), as a search result shows them.
    select_line: function (line, column, length) {
      var row = Math.max(1, line | 0) - 1;
      var start = Math.max(1, column | 0) - 1;
      editor.gotoLine(row + 1, start, false);
      row = editor.getCursorPosition().row;
      start = editor.getCursorPosition().column;
      var end = Math.min(start + Math.max(0, length | 0), editor.getSession().getLine(row).length);
      if (end > start) editor.selection.setSelectionRange(new Range(row, start, row, end), false);
      editor.scrollToLine(row, true, false, function () {});
      editor.focus();
      return true;
    },
    set_breakpoints: function (lines) {
      state.breakpoints = (lines || []).map(function (n) { return n | 0; });
      applyBreakpoints();
      return true;
    },
    set_debug_line: function (line) {
      state.debugLine = line === null || line === undefined ? null : Math.max(1, line | 0);
      applyDebugLine();
      return true;
    },
    set_project_language_intelligence: function (payloadBase64) {
      applyIntelligence(decodeRecord(payloadBase64));
      return true;
    },
    hold_live_completion: function (held) {
      state.liveCompletionHeld = !!held;
      if (held && editor.completer && editor.completer.activated) editor.completer.detach();
      applyLiveCompletion();
      return true;
    },
    set_project_diagnostics: function (payloadBase64) {
      applyDiagnostics(decodeRecord(payloadBase64));
      return true;
    },
    run_commandx: function (name) {
      var command = commands[name];
      if (command) command();
      else if (editor.commands.byName[name]) editor.execCommand(name);
      else log('unknown command ' + name);
      return true;
    },
    receive_project_language_completions: function (payloadBase64) {
      var payload = decodeRecord(payloadBase64);
      var answer = state.pendingCompletions[payload.requestID];
      if (!answer) return false;
      delete state.pendingCompletions[payload.requestID];
      answer(payload.completions || []);
      return true;
    },
    show_project_hover: function (textBase64) {
      showHover(decodeText(textBase64));
      return true;
    },
    // A notice that counts (a request that waits): updated while it shows,
    // never shown again once the user put it away.
    refresh_project_hover: function (textBase64) {
      if (hover.style.display === 'block') showHover(decodeText(textBase64));
      return true;
    },
    hide_project_hover: function () { hideHover(); return true; },
    cursor_client_rect: function () { return cursorRect(); },
    toggle_comment: function () { editor.execCommand('togglecomment'); return true; },
    duplicate_line: function () { editor.execCommand('copylinesdown'); return true; },
    move_lines_up: function () { editor.execCommand('movelinesup'); return true; },
    move_lines_down: function () { editor.execCommand('movelinesdown'); return true; },
    show_document_session: showDocumentSession,
    take_document_changes: takeDocumentChanges,
    close_document_session: forgetDocumentSession,
    // The references of the word are asked for in the text as it is now;
    // the host makes the rename's edits from them.
    rename_symbol_to: function (nameBase64, wordBase64) {
      var name = decodeText(nameBase64).trim();
      if (name) postLanguageRequest('rename', { newName: name, oldName: wordBase64 || '' });
      return !!name;
    },
    apply_rename_edits: function (payloadBase64) {
      return applyRenameEdits(decodeRecord(payloadBase64));
    },
    session_texts: sessionTexts,
    set_keymap: function (payloadBase64) {
      applyKeymap(decodeRecord(payloadBase64).keys);
      return true;
    },
    // Mode choice of the page, for the self-test and the catalogue.
    mode_for_path: modeForPath,
  };

  function applyIntelligence(payload) {
    state.intelligence = {
      enabled: !!payload.enabled,
      interpreterPath: payload.interpreterPath || '',
      pyrightReady: !!payload.pyrightReady,
      completionWords: payload.completionWords || [],
    };
  }

  function applyDiagnostics(payload) {
    var annotations = (payload.diagnostics || []).filter(function (d) {
      return !d.filePath || !state.path || d.filePath === state.path;
    }).map(function (d) {
      var severity = String(d.severity || '').toLowerCase();
      return {
        row: Math.max(1, d.line | 0) - 1,
        column: Math.max(1, d.column | 0) - 1,
        text: d.message + (d.rule ? ' (' + d.rule + ')' : ''),
        type: severity === 'error' ? 'error' : severity === 'warning' ? 'warning' : 'info',
      };
    });
    editor.getSession().setAnnotations(annotations);
    underlineDiagnostics(editor.getSession(), annotations);
    var note = document.getElementById('check-note');
    var checking = typeof payload.checkingNote === 'string';
    editor.container.classList.toggle('quelbo-checking', checking);
    note.textContent = checking ? payload.checkingNote : '';
    note.style.display = checking ? 'block' : 'none';
  }

  function attachSession(session) {
    session.on('change', function (delta) {
      if (state.loading) return;
      noteDocumentChange(session, delta);
      hideHover();
      scheduleChangeReport();
    });
    session.selection.on('changeCursor', scheduleStatus);
  }

  // Typing the closing quote of an f-string right after a replacement field
  // ("f'{x}" then "'") must step over the quote the editor paired earlier.
  // The Python mode makes that quote a token of its own after the field's
  // "}", which the stock pairing rule reads as "outside a string" and so
  // inserts a fresh pair of quotes instead.
  editor.commands.on('exec', function (event) {
    if (event.command.name !== 'insertstring') return;
    var quote = event.args;
    if (quote !== '"' && quote !== "'") return;
    if (editor.inMultiSelectMode || !editor.selection.isEmpty()) return;
    var session = editor.getSession();
    var cursor = editor.getCursorPosition();
    if (session.getLine(cursor.row).charAt(cursor.column) !== quote) return;
    var left = session.getTokenAt(cursor.row, cursor.column);
    var right = session.getTokenAt(cursor.row, cursor.column + 1);
    if (!left || !right || left.type !== 'paren.rparen') return;
    if (right.type !== 'string' || right.value !== quote || right.start !== cursor.column) return;
    editor.navigateRight(1);
    event.preventDefault();
  });

  // A click on a line number toggles its breakpoint; a right-click there
  // opens the breakpoint's condition (the host's popup), never the menu.
  editor.on('guttermousedown', function (event) {
    var target = event.domEvent.target;
    if (target.className.indexOf('ace_gutter-cell') === -1) return;
    if (event.getButton() !== 0) return;
    if (event.clientX > 25 + target.getBoundingClientRect().left) return;
    post('msg', { breakpoint_toggled: { line: event.getDocumentPosition().row + 1 } });
    event.stop();
  });
  editor.renderer.$gutter.addEventListener('contextmenu', function (domEvent) {
    var cell = domEvent.target.closest ? domEvent.target.closest('.ace_gutter-cell') : null;
    domEvent.preventDefault();
    domEvent.stopPropagation();
    if (!cell) return;
    // The cell shows its line's number; the row under the pointer is the fallback.
    var line = parseInt(cell.textContent, 10);
    if (!(line >= 1)) line = editor.renderer.screenToTextCoordinates(domEvent.clientX, domEvent.clientY).row + 1;
    post('msg', { breakpoint_condition_requested: { line: line, x: domEvent.clientX, y: domEvent.clientY } });
  }, true);

  // Ctrl+click goes to the definition of the name clicked, as the keymap
  // says; it runs before the editor's own handlers, which would add a caret.
  editor.on('mousedown', function (event) {
    var dom = event.domEvent;
    if (!dom || event.getButton() !== 0 || !dom.ctrlKey || dom.shiftKey || dom.altKey || dom.metaKey) return;
    var position = event.getDocumentPosition();
    editor.exitMultiSelectMode && editor.exitMultiSelectMode();
    editor.selection.moveToPosition(position);
    editor.selection.clearSelection();
    postLanguageRequest('definition');
    event.stop();
    return event.preventDefault();
  }, true);

  window.onerror = function (message, source, line) {
    err(message + ' (' + line + ')');
  };

  // Said again when the handlers came after the load and the first went nowhere.
  main.announce_ready = function () { post('msg', { doc_ready: true }); };
  window.main = main;
  attachSession(editor.getSession());
  main.announce_ready();
})();
