// The preview's Markdown converter: showdown, with two of its passes done in
// one sweep over the text. showdown's own passes rescan the whole text once
// per HTML block and once per inline HTML span, so a document of a few
// megabytes took minutes; these give the same HTML in linear time.
(function (global) {
  'use strict';
  var showdown = global.showdown;

  // The first balanced left ... right pair in str (nested pairs counted), as
  // offsets: {start, inner, innerEnd, end}; an opener that never closes is
  // skipped and the search goes on after it. None when nothing balances.
  function firstBalanced(str, left, right, flags) {
    var either = new RegExp(left + '|' + right, 'g' + flags),
        opener = new RegExp(left, flags),
        depth, inner, start, found;
    do {
      depth = 0;
      while ((found = either.exec(str))) {
        if (opener.test(found[0])) {
          if (!(depth++)) {
            inner = either.lastIndex;
            start = inner - found[0].length;
          }
        } else if (depth && !--depth) {
          return {start: start, inner: inner, innerEnd: found.index, end: found.index + found[0].length};
        }
      }
    } while (depth && (either.lastIndex = inner));
    return null;
  }

  var blockTags = ['pre', 'div', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'table', 'dl', 'ol', 'ul',
    'script', 'noscript', 'form', 'fieldset', 'iframe', 'math', 'style', 'section', 'header', 'footer', 'nav',
    'article', 'aside', 'address', 'audio', 'canvas', 'figure', 'hgroup', 'output', 'video', 'p'];

  showdown.subParser('hashHTMLBlocks', function (text, options, globals) {
    text = globals.converter._dispatch('hashHTMLBlocks.before', text, options, globals);

    var hashBlock = function (wholeMatch, match, left, right) {
      var block = wholeMatch;
      // An element marked as markdown has its contents converted.
      if (left.search(/\bmarkdown\b/) !== -1) {
        block = left + globals.converter.makeHtml(match) + right;
      }
      return '\n\n¨K' + (globals.gHtmlBlocks.push(block) - 1) + 'K\n\n';
    };

    if (options.backslashEscapesHTMLTags) {
      text = text.replace(/\\<(\/?[^>]+?)>/g, function (wm, inside) {
        return '&lt;' + inside + '&gt;';
      });
    }

    for (var i = 0; i < blockTags.length; ++i) {
      var lineStart = new RegExp('^ {0,3}(<' + blockTags[i] + '\\b[^>]*>)', 'im'),
          left = '<' + blockTags[i] + '\\b[^>]*>',
          right = '</' + blockTags[i] + '>',
          pieces = [],
          rest = text,
          at;
      // Each block's marker ends a line, so what follows starts one: the
      // search goes on from there instead of from the top of the text.
      while ((at = rest.search(lineStart)) !== -1) {
        var tail = rest.slice(at),
            pair = firstBalanced(tail, left, right, 'im');
        if (!pair) {
          break;
        }
        pieces.push(rest.slice(0, at), tail.slice(0, pair.start),
          hashBlock(tail.slice(pair.start, pair.end), tail.slice(pair.inner, pair.innerEnd),
            tail.slice(pair.start, pair.inner), tail.slice(pair.innerEnd, pair.end)));
        rest = tail.slice(pair.end);
      }
      pieces.push(rest);
      text = pieces.join('');
    }
    // A rule on its own line.
    text = text.replace(/(\n {0,3}(<(hr)\b([^<>])*?\/?>)[ \t]*(?=\n{2,}))/g,
      showdown.subParser('hashElement')(text, options, globals));

    // A comment standing alone.
    text = showdown.helper.replaceRecursiveRegExp(text, function (txt) {
      return '\n\n¨K' + (globals.gHtmlBlocks.push(txt) - 1) + 'K\n\n';
    }, '^ {0,3}<!--', '-->', 'gm');

    // Processing instructions (<?...?> and <%...%>).
    text = text.replace(/(?:\n\n)( {0,3}(?:<([?%])[^\r]*?\2>)[ \t]*(?=\n{2,}))/g,
      showdown.subParser('hashElement')(text, options, globals));

    text = globals.converter._dispatch('hashHTMLBlocks.after', text, options, globals);
    return text;
  });

  showdown.subParser('unhashHTMLSpans', function (text, options, globals) {
    text = globals.converter._dispatch('unhashHTMLSpans.before', text, options, globals);
    var spans = globals.gHtmlSpans;
    // A span may hold other spans' markers, at most ten deep.
    var restore = function (index, depth) {
      var span = spans[index];
      if (span === undefined) {
        return '¨C' + index + 'C';
      }
      if (depth >= 10) {
        return span;
      }
      return span.replace(/¨C(\d+)C/g, function (marker, inner) {
        return restore(+inner, depth + 1);
      });
    };
    text = text.replace(/¨C(\d+)C/g, function (marker, index) {
      return restore(+index, 0);
    });
    text = globals.converter._dispatch('unhashHTMLSpans.after', text, options, globals);
    return text;
  });

  // Top-level elements per group in a long document.
  var groupSize = 200;

  // Converts the Markdown into the container. A long document goes in as
  // groups that the engine lays out only when they scroll into view; laying
  // out a few megabytes of it at once took longer than converting it.
  global.quelboRenderMarkdown = function (container, markdown) {
    var holder = document.createElement('div');
    holder.innerHTML = global.quelboMarkdownToHTML(markdown);
    var nodes = Array.prototype.slice.call(holder.childNodes);
    if (nodes.length <= groupSize) {
      container.replaceChildren.apply(container, nodes);
      return;
    }
    var groups = document.createDocumentFragment();
    for (var first = 0; first < nodes.length; first += groupSize) {
      var group = document.createElement('div');
      group.className = 'quelbo-group';
      group.style.contentVisibility = 'auto';
      group.style.containIntrinsicSize = 'auto 3000px';
      group.append.apply(group, nodes.slice(first, first + groupSize));
      groups.appendChild(group);
    }
    container.replaceChildren(groups);
  };

  global.quelboMarkdownToHTML = function (markdown) {
    var converter = new showdown.Converter({
      tables: true,
      strikethrough: true,
      tasklists: true,
      simplifiedAutoLink: true,
      ghCompatibleHeaderId: true
    });
    return converter.makeHtml(markdown);
  };
})(typeof window !== 'undefined' ? window : globalThis);
