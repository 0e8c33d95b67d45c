// The guide page: shows one chapter's Markdown as HTML and marks the words
// of the search text in it. The window hands both in as JSON strings.
(function (global) {
  'use strict';
  var converter = new global.showdown.Converter({tables: true, ghCodeBlocks: true, simplifiedAutoLink: true});
  // No raw HTML from a chapter reaches the page: the text is escaped first,
  // so only what the Markdown itself says becomes markup.
  function escapeHtml(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  function clearMarks(root) {
    var marks = root.querySelectorAll('mark.guide-hit');
    for (var i = 0; i < marks.length; i++) {
      var mark = marks[i];
      mark.parentNode.replaceChild(document.createTextNode(mark.textContent), mark);
    }
    root.normalize();
  }

  // Marks every word that begins with one of the terms, as the chapter
  // list matches them.
  function mark(root, text) {
    clearMarks(root);
    var terms = (text || '').toLowerCase().split(/[^\p{L}\p{N}]+/u).filter(function (t) { return t.length; });
    if (!terms.length)
      return 0;
    var escaped = terms.map(function (t) { return t.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'); });
    var pattern = new RegExp('(^|[^\\p{L}\\p{N}])((?:' + escaped.join('|') + ')[\\p{L}\\p{N}]*)', 'giu');
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null);
    var nodes = [];
    while (walker.nextNode())
      nodes.push(walker.currentNode);
    var count = 0;
    nodes.forEach(function (node) {
      var value = node.nodeValue;
      var match, last = 0, fragment = null;
      pattern.lastIndex = 0;
      while ((match = pattern.exec(value))) {
        fragment = fragment || document.createDocumentFragment();
        var start = match.index + match[1].length;
        fragment.appendChild(document.createTextNode(value.slice(last, start)));
        var hit = document.createElement('mark');
        hit.className = 'guide-hit';
        hit.textContent = match[2];
        fragment.appendChild(hit);
        last = start + match[2].length;
        count++;
      }
      if (fragment) {
        fragment.appendChild(document.createTextNode(value.slice(last)));
        node.parentNode.replaceChild(fragment, node);
      }
    });
    var first = root.querySelector('mark.guide-hit');
    if (first)
      first.scrollIntoView({block: 'center'});
    return count;
  }

  var search = '';
  global.guidePage = {
    show: function (markdown) {
      var root = document.getElementById('content');
      root.innerHTML = converter.makeHtml(escapeHtml(markdown));
      global.scrollTo(0, 0);
      return mark(root, search);
    },
    highlight: function (text) {
      search = text;
      return mark(document.getElementById('content'), text);
    },
    setDark: function (dark) {
      document.documentElement.classList.toggle('dark', !!dark);
    },
    text: function () {
      return document.getElementById('content').innerText;
    },
    marks: function () {
      return Array.prototype.map.call(document.querySelectorAll('mark.guide-hit'), function (m) { return m.textContent; });
    }
  };
})(window);
