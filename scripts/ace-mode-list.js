#!/usr/bin/env node
// Writes the editor's mode catalogue (ace_mode.json) from ace-builds' own mode
// list, so the catalogue always matches the shipped editor.
//   node scripts/ace-mode-list.js <ace-builds/src-noconflict/ext-modelist.js> <output.json>
'use strict';
const fs = require('fs');
const [, , modelistPath, outputPath] = process.argv;
if (!modelistPath || !outputPath) {
  console.error('usage: ace-mode-list.js MODELIST_JS OUTPUT_JSON');
  process.exit(2);
}
const modules = {};
const ace = {
  define(name, deps, factory) {
    const module = { exports: {} };
    factory(() => ({}), module.exports, module);
    modules[name] = module.exports;
  },
  // The file ends by requiring itself for module loaders; nothing to do here.
  require() {},
};
new Function('ace', fs.readFileSync(modelistPath, 'utf8'))(ace);
const modelist = modules['ace/ext/modelist'];
if (!modelist || !Array.isArray(modelist.modes)) {
  console.error('ace-mode-list.js: no mode list in ' + modelistPath);
  process.exit(1);
}
const modes = modelist.modes.map((m) => ({
  name: m.name,
  caption: m.caption,
  mode: m.mode,
  extensions: m.extensions,
}));
fs.writeFileSync(outputPath + '.tmp', JSON.stringify(modes, null, 2) + '\n');
fs.renameSync(outputPath + '.tmp', outputPath);
