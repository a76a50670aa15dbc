/*
 * Assembles the panel's HTML document from fixed markup, the stylesheet and the script, in an
 * order that closes each element opened by the part before.
 */
#include "panel/panel_page.h"

namespace pxcli {
namespace {

// Ends inside an open style element, which kBody closes.
constexpr const char* kHead = R"PAGE(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>pxhost panel</title>
<style>
)PAGE";

// The header stays in view: it holds the run's state and the last error.
constexpr const char* kBody = R"PAGE(</style>
</head>
<body>
<header>
  <div class="bar"><h1>pxhost panel</h1>
  <span id="status" role="status" aria-live="polite">connecting&hellip;</span>
  <button id="stop" type="button">Stop</button></div>
  <div id="error" role="alert" hidden></div>
</header>
<section id="audio" hidden aria-label="Audio"></section>
<main id="modules"></main>
<script>
)PAGE";

constexpr const char* kTail = R"PAGE(</script>
</body>
</html>
)PAGE";

}  // namespace

const std::string& panelPage() {
    // Joined on the first call; later calls return a reference to the same string.
    static const std::string page = std::string(kHead) + kPanelStyle + kBody + kPanelScript + kTail;
    return page;
}

}  // namespace pxcli
