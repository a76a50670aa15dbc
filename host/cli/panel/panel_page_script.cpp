#include "panel/panel_page.h"

namespace pxcli {

// Widgets follow the layout's pin descriptions: who sets the pin (role), its type, a
// known range, and what the module's card leads with.
const char* const kPanelScript = R"SCRIPT(
"use strict";
const token = new URLSearchParams(location.search).get("token");
const socket = new WebSocket("ws://" + location.host + "/ws" + (token ? "?token=" + token : ""));
const views = {};     // "module.pin" -> [function(value)]
const pinKeys = {};   // "name.index", as a set message names the pin -> "module.pin"
const SEGMENTS_MAX = 4;  // choice lists up to this long are buttons, longer ones a menu
const WIDE_ROWS = 10;    // a card with more rows spans two columns, its rows in two
const WHOLE = /^[+-]?\d+$/;
const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
let ended = false;

function make(tag, props, children) {
  const node = Object.assign(document.createElement(tag), props || {});
  for (const child of children || []) node.append(child);
  return node;
}
function status(text, kind) {
  const node = document.getElementById("status");
  node.textContent = text;
  node.className = kind || "";
}
function showError(text, key) {
  const node = document.getElementById("error");
  node.textContent = text;
  node.hidden = !text;
  if (key !== undefined) pinError(key, text);
}
function pinError(key, text) {
  const node = document.getElementById("error-" + key);
  if (node) node.textContent = text;
}
function watch(key, view) { (views[key] = views[key] || []).push(view); }

function send(module, pin, key, value) {
  showError("");
  pinError(key, "");
  socket.send(JSON.stringify({type: "set", module: module.name, pin: String(pin.index), value}));
}
// A number as typed is checked here and sent as its text, so the run quotes it as typed;
// nothing is sent for an entry the pin cannot take.
function checkedNumber(pin, key, field) {
  const text = field.value.trim();
  const whole = pin.type === "int" || pin.type === "enum";
  const why = text === "" ? "empty: enter " + (whole ? "a whole number" : "a number")
    : !(whole ? WHOLE : NUMBER).test(text) ? "\"" + text + "\" is not " +
      (whole ? "a whole number" : "a number") : "";
  field.setAttribute("aria-invalid", why ? "true" : "false");
  pinError(key, why ? "not sent: " + why : "");
  return why ? null : text;
}
function positionText(pin, i) {
  const [low, high] = pin.range;
  return String(Number((low + (high - low) * i / (pin.positions - 1)).toFixed(6)));
}
function segments(labels, onPick, idPrefix, title) {
  const group = make("span", {className: "segments", role: "radiogroup", title});
  const buttons = labels.map(([text, value], i) => {
    const button = make("button", {type: "button", id: idPrefix + value, textContent: text});
    button.setAttribute("role", "radio");
    button.addEventListener("click", () => onPick(value, i));
    group.append(button);
    return button;
  });
  group.addEventListener("keydown", event => {
    const step = {ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1}[event.key];
    const at = buttons.indexOf(document.activeElement);
    if (!step || at < 0) return;
    event.preventDefault();
    const next = buttons[(at + step + buttons.length) % buttons.length];
    next.focus();
    next.click();
  });
  const mark = chosen => buttons.forEach((b, i) => b.setAttribute("aria-checked", i === chosen));
  return [group, mark];
}
function lamp(key) { return make("span", {className: "lamp", id: "lamp-" + key}); }
function readout(pin, key) {
  const out = make("output", {className: "readout", id: "value-" + key});
  const label = v => (pin.choices || []).find(c => c[1] === v);
  watch(key, v => { out.textContent = label(v) ? label(v)[0] : String(v); });
  return out;
}

function control(module, key, pin) {
  const box = make("span", {className: "value"});
  const editing = () => box.contains(document.activeElement) &&
                        document.activeElement.tagName !== "BUTTON";
  if (pin.role !== "set") {
    if (pin.type === "bool") {
      const node = lamp(key);
      watch(key, v => node.classList.toggle("on", !!v));
      box.append(node);
    } else {
      box.append(readout(pin, key));
    }
  } else if (pin.type === "bool") {
    const node = lamp(key);
    const toggle = make("button", {type: "button", className: "switch", id: "switch-" + key,
                                   textContent: "off"});
    toggle.setAttribute("role", "switch");
    toggle.addEventListener("click", () =>
      send(module, pin, key, toggle.getAttribute("aria-checked") !== "true"));
    watch(key, v => {
      node.classList.toggle("on", !!v);
      toggle.setAttribute("aria-checked", !!v);
      toggle.textContent = v ? "on" : "off";
    });
    box.append(node, toggle);
  } else if (pin.type === "enum" && pin.choices && pin.choices.length <= SEGMENTS_MAX) {
    const [group, mark] = segments(pin.choices, value => send(module, pin, key, value),
                                   "choice-" + key + "-", pin.name);
    watch(key, v => mark(pin.choices.findIndex(c => c[1] === v)));
    box.append(group);
  } else if (pin.type === "enum" && pin.choices) {
    const menu = make("select", {id: "input-" + key});
    for (const [text, value] of pin.choices) menu.append(make("option", {value, textContent: text}));
    menu.addEventListener("change", () => send(module, pin, key, Number(menu.value)));
    watch(key, v => { if (!editing()) menu.value = v; });
    box.append(menu);
  } else if (pin.positions) {
    const labels = [...Array(pin.positions).keys()].map(i => [String(i), i]);
    const [group, mark] = segments(labels, (value, i) => send(module, pin, key,
                                   positionText(pin, i)), "position-" + key + "-", pin.name);
    const [low, high] = pin.range;
    watch(key, v => mark(Math.round((v - low) / (high - low) * (pin.positions - 1))));
    box.append(group);
  } else if (pin.type === "text") {
    const area = make("textarea", {id: "input-" + key, rows: 1});
    const fit = () => {
      area.style.height = "auto";
      area.style.height = area.scrollHeight + area.offsetHeight - area.clientHeight + "px";
    };
    // Enter sends, as in a one-line field; the text is shown whole, wrapping.
    area.addEventListener("keydown", event => {
      if (event.key === "Enter" && !event.shiftKey) { event.preventDefault(); area.blur(); }
    });
    area.addEventListener("change", () => send(module, pin, key, area.value));
    area.addEventListener("input", fit);
    watch(key, v => { if (!editing()) { area.value = v; fit(); } });
    box.append(area);
  } else {
    const field = make("input", {id: "input-" + key, type: "text", className: "number",
                                 inputMode: pin.type === "float" ? "decimal" : "numeric"});
    field.setAttribute("aria-label", pin.name);
    let slider = null;
    if (pin.range) {
      slider = make("input", {type: "range", id: "slider-" + key, min: pin.range[0],
                              max: pin.range[1], step: pin.type === "int" ? 1 : "any"});
      slider.setAttribute("aria-label", pin.name);
      slider.addEventListener("input", () => {
        field.value = slider.value;
        send(module, pin, key, slider.value);
      });
      box.append(slider);
    }
    field.addEventListener("change", () => {
      const text = checkedNumber(pin, key, field);
      if (text !== null) send(module, pin, key, text);
    });
    // A refused entry stays in view with its reason until it is edited.
    watch(key, v => {
      if (!editing() && field.getAttribute("aria-invalid") !== "true") field.value = v;
      if (slider && document.activeElement !== slider) slider.value = v;
    });
    box.append(field);
  }
  return box;
}

function tag(pin) {
  if (pin.role === "wired") return make("span", {className: "tag shows", textContent: "from " + pin.wire});
  if (pin.role === "shows") return make("span", {className: "tag shows", textContent: "module shows"});
  return make("span", {className: "tag", textContent: "you set"});
}
// Runs of bool pins of one name the module shows or wires feed read as a row of lamps.
function lampRun(pins, at) {
  const first = pins[at];
  let end = at;
  while (end + 1 < pins.length && first.type === "bool" && first.role !== "set" &&
         pins[end + 1].name === first.name && pins[end + 1].type === "bool" &&
         pins[end + 1].role === first.role) end++;
  return end - at + 1;
}
function pinRow(module, m, pins, at, count) {
  const pin = pins[at];
  const key = m + "." + pin.pin;
  const indexes = "#" + pin.index + (count > 1 ? "–" + pins[at + count - 1].index : "");
  const name = make("span", {className: "name"}, [pin.name + " ",
    make("small", {textContent: indexes}), tag(pin)]);
  let value;
  if (count > 1) {
    value = make("span", {className: "lamps"});
    for (const each of pins.slice(at, at + count)) {
      const k = m + "." + each.pin;
      const node = lamp(k);
      node.title = "#" + each.index + (each.wire ? " from " + each.wire : "");
      watch(k, v => node.classList.toggle("on", !!v));
      value.append(node);
    }
  } else {
    value = control(module, key, pin);
  }
  return make("div", {className: "pin", id: "pin-" + key},
              [name, value, make("span", {className: "pin-error", id: "error-" + key,
                                          role: "alert"})]);
}

function curve(m, pins) {
  const svgNs = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(svgNs, "svg");
  svg.setAttribute("viewBox", "0 0 200 120");
  svg.setAttribute("role", "img");
  const identity = document.createElementNS(svgNs, "line");
  const line = document.createElementNS(svgNs, "polyline");
  identity.setAttribute("stroke", "#bbb");
  identity.setAttribute("stroke-dasharray", "4 3");
  line.setAttribute("fill", "none");
  line.setAttribute("stroke", "#2f6fb5");
  line.setAttribute("stroke-width", "2");
  svg.append(identity, line);
  const half = pins.length / 2;
  const values = new Array(pins.length).fill(0);
  const draw = () => {
    const xs = values.slice(0, half), ys = values.slice(half);
    const low = Math.min(...values), high = Math.max(...values);
    const span = high - low || 1;
    const px = v => 10 + (v - low) / span * 180, py = v => 110 - (v - low) / span * 100;
    identity.setAttribute("x1", px(low)); identity.setAttribute("y1", py(low));
    identity.setAttribute("x2", px(high)); identity.setAttribute("y2", py(high));
    line.setAttribute("points", xs.map((x, i) => px(x) + "," + py(ys[i])).join(" "));
    svg.setAttribute("aria-label", "curve through " +
                     xs.map((x, i) => "(" + x + ", " + ys[i] + ")").join(" "));
  };
  pins.forEach((p, i) => watch(m + "." + p, v => { values[i] = v; draw(); }));
  return svg;
}
function lead(module, m) {
  const kind = module.lead.kind;
  const node = make("div", {className: "lead lead-" + kind, id: "lead-" + m});
  const key = m + "." + module.lead.pins[0];
  if (kind === "curve") node.append(curve(m, module.lead.pins));
  else if (kind === "lamp") {
    const big = make("span", {className: "lamp"});
    watch(key, v => big.classList.toggle("on", !!v));
    node.append(big);
  } else watch(key, v => { node.textContent = String(v); });
  return node;
}

function layout(message) {
  const main = document.getElementById("modules");
  main.textContent = "";
  message.modules.forEach((module, m) => {
    const section = make("section", {className: "card", id: "module-" + module.name}, [
      make("h2", {}, [module.name + " ", make("small", {textContent: module.module})])]);
    section.setAttribute("aria-label", module.name);
    if (module.lead) section.append(lead(module, m));
    const rows = make("div", {className: "pins"});
    for (let at = 0; at < module.pins.length;) {
      const count = lampRun(module.pins, at);
      for (const pin of module.pins.slice(at, at + count)) {
        pinKeys[module.name + "." + pin.index] = m + "." + pin.pin;
      }
      rows.append(pinRow(module, m, module.pins, at, count));
      at += count;
    }
    section.classList.toggle("wide", rows.children.length > WIDE_ROWS);
    section.append(rows);
    main.append(section);
  });
}
// The audio played: a peak and RMS bar per channel (-60 to 0 dB of full scale) and, for a
// pair, a goniometer (side across, mid up) with the correlation of the two channels.
const METER_FLOOR_DB = -60;
const SCOPE_SIZE = 180;
let meterViews = null;
function meterWidth(db) { return Math.max(0, Math.min(1, 1 - db / METER_FLOOR_DB)) * 100 + "%"; }
function audioPanel(message) {
  const box = document.getElementById("audio");
  box.hidden = false;
  const bars = make("div", {className: "meter"});
  const rows = message.channels.map((_, c) => {
    const rms = make("span", {className: "rms"}), peak = make("span", {className: "peak"});
    const figure = make("output", {id: "meter-" + c});
    bars.append(make("span", {textContent: "out." + c}), make("span", {className: "track"},
                [rms, peak]), figure);
    return {rms, peak, figure};
  });
  box.append(bars);
  let scope = null, correlation = null;
  if (message.points) {
    scope = make("canvas", {className: "scope", id: "scope", width: SCOPE_SIZE,
                            height: SCOPE_SIZE});
    scope.setAttribute("aria-label", "goniometer: side across, mid up");
    correlation = make("output", {id: "correlation"});
    box.append(make("div", {}, [scope, make("div", {}, ["correlation ", correlation])]));
  }
  return {rows, scope, correlation};
}
function showMeters(message) {
  meterViews = meterViews || audioPanel(message);
  message.channels.forEach((level, c) => {
    const row = meterViews.rows[c];
    if (!row) return;
    row.rms.style.width = meterWidth(level.rms);
    row.peak.style.left = meterWidth(level.peak);
    row.figure.textContent = level.peak.toFixed(1) + " dB";
    row.figure.dataset.peak = level.peak;
    row.figure.dataset.rms = level.rms;
  });
  if (!meterViews.scope) return;
  const context = meterViews.scope.getContext("2d");
  const half = SCOPE_SIZE / 2;
  context.fillStyle = "rgba(17, 17, 17, 0.35)";  // the last points fade rather than vanish
  context.fillRect(0, 0, SCOPE_SIZE, SCOPE_SIZE);
  context.strokeStyle = "#444";
  context.beginPath();
  context.moveTo(half, 0); context.lineTo(half, SCOPE_SIZE);
  context.moveTo(0, half); context.lineTo(SCOPE_SIZE, half);
  context.stroke();
  context.fillStyle = "#7fe07f";
  for (const [side, mid] of message.points) {
    context.fillRect(half + side * half - 1, half - mid * half - 1, 2, 2);
  }
  meterViews.correlation.textContent = message.correlation.toFixed(2);
  meterViews.scope.dataset.points = message.points.length;
}

socket.addEventListener("open", () => status("running", "running"));
socket.addEventListener("message", event => {
  const message = JSON.parse(event.data);
  if (message.type === "layout") layout(message);
  else if (message.type === "values") {
    for (const [key, value] of Object.entries(message.values)) {
      for (const view of views[key] || []) view(value);
    }
  } else if (message.type === "meters") showMeters(message);
  else if (message.type === "error") showError(message.text, pinKeys[message.pin]);
  else if (message.type === "ended") { ended = true; status("the run has ended", "ended"); }
});
socket.addEventListener("close", () => {
  if (!ended) status("connection dropped", "dropped");
  document.getElementById("stop").disabled = true;
});
document.getElementById("stop").addEventListener("click", () =>
  socket.send(JSON.stringify({type: "stop"})));
)SCRIPT";

}  // namespace pxcli
