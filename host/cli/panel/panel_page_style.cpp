/*
 * Holds the stylesheet that the panel page places inside its style element. Most selectors match
 * class names, ids and attributes that the page's script sets, so renaming one here means renaming
 * it there too. State is shown mainly through those attributes: a lamp lights when the script
 * toggles its "on" class, a chosen segment or switch is coloured by aria-checked, and a refused
 * entry by aria-invalid. The two media blocks come last because their selectors have the same
 * specificity as the rules they override, so order alone decides which one wins.
 */
#include "panel/panel_page.h"

namespace pxcli {

// #audio sets display: flex, which beats the browser's own rule for the hidden attribute, so
// #audio[hidden] has to hide it again. A wide card spans two columns, and dense flow lets later
// cards fill the gaps it leaves. With 300px columns and .8em gaps at 15px, two columns need 612px
// plus 24px of padding; in a narrower window a span of two would force an extra column, so the
// span is dropped from 700px down. The meter's track is positioned so that the script's
// percentages measure against it: -30 dB gives 50%, the middle of the bar.
const char* const kPanelStyle = R"STYLE(
:root { --bg: #f4f4f1; --card: #fff; --ink: #222; --dim: #6b6b6b; --on: #f0a020;
        --off: #ccc; --accent: #2f6fb5; --bad: #a3261a; --badbg: #fde2dc; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.4 system-ui, sans-serif; background: var(--bg); color: var(--ink); }
header { position: sticky; top: 0; z-index: 2; background: #2b3440; color: #fff; }
.bar { display: flex; gap: 1em; align-items: center; padding: .5em 1em; flex-wrap: wrap; }
header h1 { font-size: 1.1em; margin: 0; flex: 1; }
#status { font-size: .9em; }
#status.ended, #status.dropped { color: #ffb0a0; font-weight: bold; }
#error { margin: 0; padding: .35em 1em; background: var(--badbg); color: var(--bad);
         overflow-wrap: anywhere; }
button, input, select, textarea { font: inherit; }
:focus-visible { outline: 3px solid var(--accent); outline-offset: 1px; }
main { display: grid; grid-template-columns: repeat(auto-fill, minmax(300px, 1fr)); gap: .8em;
       grid-auto-flow: dense;
       padding: .8em; align-items: start; }
section.card, #audio { background: var(--card); border-radius: 6px; padding: .5em .9em;
                       box-shadow: 0 1px 3px rgba(0, 0, 0, .15); min-width: 0; }
#audio { margin: .8em .8em 0; display: flex; flex-wrap: wrap; gap: 1em; align-items: center; }
#audio[hidden] { display: none; }
h2 { font-size: 1.05em; margin: .1em 0 .4em; }
h2 small { color: var(--dim); font-weight: normal; }
.lead { margin: .2em 0 .5em; padding: .4em .6em; background: #f7f5ee; border-radius: 4px;
        overflow-wrap: anywhere; }
.lead-text { font-size: 1.6em; line-height: 1.25; min-height: 1.6em; white-space: pre-wrap; }
.lead-value { font-size: 2em; font-variant-numeric: tabular-nums; }
.lead .lamp { width: 2.4em; height: 2.4em; }
.lead svg { width: 100%; height: auto; max-height: 12em; display: block; }
.card.wide { grid-column: span 2; grid-row: span 2; }
.card.wide .pins { columns: 2; column-gap: 1.2em; }
.pin { break-inside: avoid; display: grid; grid-template-columns: minmax(6em, 1fr) minmax(0, 1.6fr); gap: .2em .6em;
       align-items: center; padding: .2em 0; border-top: 1px solid #eee; }
.pin .name { overflow-wrap: anywhere; }
.pin .name small { color: var(--dim); }
.tag { display: inline-block; font-size: .75em; padding: 0 .4em; border-radius: 3px;
       background: #e8eef6; color: #234; margin-left: .3em; }
.tag.shows { background: #eee; color: var(--dim); }
.value { display: flex; gap: .4em; align-items: center; justify-content: flex-end;
         flex-wrap: wrap; min-width: 0; }
.readout { font-family: ui-monospace, monospace; white-space: pre-wrap; overflow-wrap: anywhere;
           text-align: right; min-width: 0; }
.lamp { display: inline-block; width: 1em; height: 1em; border-radius: 50%;
        background: var(--off); border: 1px solid #999; flex: none; }
.lamp.on { background: var(--on); box-shadow: 0 0 6px var(--on); }
.lamps { display: flex; flex-wrap: wrap; gap: .25em; justify-content: flex-end; }
.segments { display: inline-flex; flex-wrap: wrap; border: 1px solid #999; border-radius: 4px;
            overflow: hidden; }
.segments button { border: 0; border-right: 1px solid #ccc; background: #f4f4f4;
                   padding: .15em .5em; min-width: 2em; cursor: pointer; }
.segments button:last-child { border-right: 0; }
.segments button[aria-checked=true], .switch[aria-checked=true] { background: var(--accent);
                                                                  color: #fff; }
.switch { border: 1px solid #999; border-radius: 1em; background: #f4f4f4; padding: 0 .7em;
          cursor: pointer; }
input.number { width: 7em; text-align: right; }
input[type=range] { flex: 1; min-width: 6em; }
textarea { width: 100%; resize: vertical; min-height: 2.2em; }
[aria-invalid=true] { border-color: var(--bad); background: var(--badbg); }
.pin-error { grid-column: 1 / -1; color: var(--bad); font-size: .85em; }
.pin-error:empty { display: none; }
.meter { display: grid; grid-template-columns: auto 12em auto; gap: .2em .5em;
         align-items: center; font-size: .85em; }
.meter .track { height: .7em; background: #333; border-radius: 2px; position: relative;
                overflow: hidden; }
.meter .rms { position: absolute; left: 0; top: 0; bottom: 0; background: #4caf50; }
.meter .peak { position: absolute; top: 0; bottom: 0; width: 2px; background: #ffcf40; }
.scope { width: 180px; height: 180px; background: #111; border-radius: 4px; }
@media (max-width: 700px) {
  .card.wide { grid-column: auto; grid-row: auto; }
  .card.wide .pins { columns: 1; }
}
@media (max-width: 500px) {
  main { grid-template-columns: 1fr; padding: .5em; }
  .pin { grid-template-columns: 1fr; }
  .value { justify-content: flex-start; }
  .readout { text-align: left; }
}
)STYLE";

}  // namespace pxcli
