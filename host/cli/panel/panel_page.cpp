#include "panel/panel_page.h"

namespace pxcli {

// Plain HTML, CSS and JavaScript: no build step, nothing fetched from elsewhere.
const char* const kPanelPage = R"PAGE(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>pxhost panel</title>
<style>
:root { --bg: #f4f4f1; --card: #fff; --ink: #222; --dim: #777; --on: #f0a020; --off: #ccc; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.4 system-ui, sans-serif; background: var(--bg); color: var(--ink); }
header { display: flex; gap: 1em; align-items: center; padding: .6em 1em; background: #2b3440;
         color: #fff; flex-wrap: wrap; }
header h1 { font-size: 1.1em; margin: 0; flex: 1; }
#status { font-size: .9em; }
#status.ended, #status.dropped { color: #ffb0a0; font-weight: bold; }
button { font: inherit; }
#error { display: none; margin: .6em 1em; padding: .4em .8em; background: #fde2dc; color: #7a1d0c;
         border-radius: 4px; }
main { display: grid; grid-template-columns: repeat(auto-fill, minmax(330px, 1fr)); gap: 1em;
       padding: 1em; }
section { background: var(--card); border-radius: 6px; padding: .6em 1em;
          box-shadow: 0 1px 3px rgba(0, 0, 0, .15); }
section h2 { font-size: 1.05em; margin: .2em 0 .5em; }
section h2 small { color: var(--dim); font-weight: normal; }
.pin { display: grid; grid-template-columns: 1fr auto; gap: .5em; align-items: center;
       padding: .15em 0; border-top: 1px solid #eee; }
.pin .name { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.pin .name small { color: var(--dim); }
.value { display: flex; gap: .4em; align-items: center; justify-content: flex-end; }
.lamp { display: inline-block; width: 1em; height: 1em; border-radius: 50%; background: var(--off);
        border: 1px solid #999; }
.lamp.on { background: var(--on); box-shadow: 0 0 6px var(--on); }
.text { font-family: ui-monospace, monospace; max-width: 14em; overflow: hidden;
        text-overflow: ellipsis; white-space: nowrap; }
input[type=number] { width: 7em; }
input[type=text] { width: 12em; }
@media (max-width: 500px) { main { grid-template-columns: 1fr; padding: .5em; } }
</style>
</head>
<body>
<header><h1>pxhost panel</h1><span id="status">connecting&hellip;</span>
<button id="stop" type="button">Stop</button></header>
<div id="error" role="alert"></div>
<main id="modules"></main>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token");
const socket = new WebSocket("ws://" + location.host + "/ws" + (token ? "?token=" + token : ""));
const views = {};  // "module.pin" -> function(value)
let modules = [];
let ended = false;

function status(text, kind) {
  const node = document.getElementById("status");
  node.textContent = text;
  node.className = kind || "";
}
function showError(text) {
  const node = document.getElementById("error");
  node.textContent = text;
  node.style.display = text ? "block" : "none";
}
function send(module, pin, value) {
  showError("");
  socket.send(JSON.stringify({type: "set", module: module.name, pin: String(pin.index), value}));
}
function make(tag, props, children) {
  const node = Object.assign(document.createElement(tag), props || {});
  for (const child of children || []) node.append(child);
  return node;
}
function control(module, key, pin) {
  const box = make("span", {className: "value"});
  const editing = () => document.activeElement && box.contains(document.activeElement);
  if (pin.type === "bool") {
    const lamp = make("span", {className: "lamp", id: "lamp-" + key});
    box.append(lamp);
    let toggle = null;
    if (pin.writable) {
      toggle = make("input", {type: "checkbox", id: "switch-" + key});
      toggle.addEventListener("change", () => send(module, pin, toggle.checked));
      box.append(toggle);
    }
    views[key] = v => { lamp.classList.toggle("on", !!v); if (toggle) toggle.checked = !!v; };
  } else if (pin.type === "enum" && pin.choices) {
    const label = v => (pin.choices.find(c => c[1] === v) || [String(v)])[0];
    if (pin.writable) {
      const menu = make("select", {id: "input-" + key});
      for (const [text, value] of pin.choices) menu.append(make("option", {value, textContent: text}));
      menu.addEventListener("change", () => send(module, pin, Number(menu.value)));
      box.append(menu);
      views[key] = v => { if (!editing()) menu.value = v; };
    } else {
      const out = make("span", {className: "text", id: "value-" + key});
      box.append(out);
      views[key] = v => { out.textContent = label(v); };
    }
  } else if (pin.writable) {
    const field = make("input", {id: "input-" + key,
      type: pin.type === "text" ? "text" : "number", step: pin.type === "int" ? 1 : "any"});
    field.addEventListener("change", () =>
      send(module, pin, pin.type === "text" ? field.value : Number(field.value)));
    box.append(field);
    views[key] = v => { if (!editing()) field.value = v; };
  } else {
    const out = make("span", {className: "text", id: "value-" + key});
    box.append(out);
    views[key] = v => { out.textContent = pin.type === "text" ? JSON.stringify(v) : String(v); out.title = String(v); };
  }
  return box;
}
function layout(message) {
  modules = message.modules;
  const main = document.getElementById("modules");
  main.textContent = "";
  modules.forEach((module, m) => {
    const section = make("section", {id: "module-" + module.name}, [
      make("h2", {}, [module.name + " ", make("small", {textContent: module.module})])]);
    for (const pin of module.pins) {
      const key = m + "." + pin.pin;
      section.append(make("div", {className: "pin", id: "pin-" + key}, [
        make("span", {className: "name", title: pin.name}, [pin.name + " ",
          make("small", {textContent: "#" + pin.index + (pin.output ? " out" : "")})]),
        control(module, key, pin)]));
    }
    main.append(section);
  });
}
socket.addEventListener("open", () => status("running", "running"));
socket.addEventListener("message", event => {
  const message = JSON.parse(event.data);
  if (message.type === "layout") layout(message);
  else if (message.type === "values") {
    for (const [key, value] of Object.entries(message.values)) if (views[key]) views[key](value);
  } else if (message.type === "error") showError(message.text);
  else if (message.type === "ended") { ended = true; status("the run has ended", "ended"); }
});
socket.addEventListener("close", () => {
  if (!ended) status("connection dropped", "dropped");
  document.getElementById("stop").disabled = true;
});
document.getElementById("stop").addEventListener("click", () =>
  socket.send(JSON.stringify({type: "stop"})));
</script>
</body>
</html>
)PAGE";

}  // namespace pxcli
