#!/usr/bin/python3
"""The panel in a real browser: pxhost patch PATCH --panel driven by headless Chromium.

Usage: panel_browser_test.py PXHOST PATCH SCRIPT [SCREENSHOT]

Run on the documented command (the screenshot in docs/ is the one it takes). Checks that
the page shows every module and its panel pins with widgets by what each pin is for (the
selector as its positions, the label's text large and whole, nothing editable that the
module writes or a wire feeds), that a position chosen on the page changes the label's
text, that an empty or non-numeric number is refused in place and not sent, that the
blinker's lamp blinks once switched on, that the cards fit 1200 x 800 and a phone's width,
that bad messages are answered with an error while the run goes on, that a patch played
over a file shows moving meters and a goniometer, as does one the JACK server plays
(--live, on a dummy server of the test's own), and that requests
without the token, with a foreign Host or from a foreign Origin are refused. pxhost and the
browser are always stopped; every wait is bounded.
"""
import http.client
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

START_TIMEOUT_S = 20
WAIT_S = 10
BLINK_WAIT_S = 1.0
METER_WATCH_S = 1.5
# pxhost ends on its own after this, whatever happens to the test.
RUN_LIMIT_S = 120
WINDOW = (1200, 800)
NARROW_WINDOW = (400, 800)
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync"]
# Pins the page must name, by module.
EXPECTED_PINS = {
    "bools": ["Animation Position", "INDEX", "Bool"],
    "label": ["Description", "Selection", "Output", "Default Text", "Time-Out"],
    "tick": ["Bool", "MS", "MODE"],
}

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def start_pxhost(command, log, env=None):
    process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=env)
    deadline = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < deadline and process.poll() is None:
        with open(log.name) as text:
            found = re.search(r"^(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))$", text.read(),
                              re.M)
        if found:
            return process, found.group(1), int(found.group(2)), found.group(3)
        time.sleep(0.05)
    raise RuntimeError("pxhost printed no address line")


def status(port, target, headers, method="GET", body=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=WAIT_S)
    try:
        connection.request(method, target, body=body, headers=headers)
        return connection.getresponse().status
    finally:
        connection.close()


def check_refusals(port, token):
    loopback = "127.0.0.1:%d" % port
    ours = "http://" + loopback
    upgrade = {"Connection": "Upgrade", "Upgrade": "websocket", "Sec-WebSocket-Version": "13",
               "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ=="}
    cases = [
        # what, target, headers, expected status
        ("token and loopback host", "/?token=" + token, {"Host": loopback}, 200),
        ("token in the cookie", "/", {"Host": loopback,
                                      "Cookie": "pxpanel_%d=%s" % (port, token)}, 200),
        ("localhost names the loopback", "/?token=" + token, {"Host": "localhost:%d" % port}, 200),
        ("no token", "/", {"Host": loopback}, 403),
        ("a wrong token", "/?token=" + "0" * len(token), {"Host": loopback}, 403),
        ("another port's cookie", "/", {"Host": loopback,
                                        "Cookie": "pxpanel_1=%s" % token}, 403),
        ("foreign Host", "/?token=" + token, {"Host": "evil.example:%d" % port}, 403),
        ("loopback Host without the port", "/?token=" + token, {"Host": "127.0.0.1"}, 403),
        ("foreign Origin", "/?token=" + token, {"Host": loopback,
                                                "Origin": "http://evil.example"}, 403),
        ("WebSocket from the page's origin", "/ws?token=" + token,
         dict(upgrade, Host=loopback, Origin=ours), 101),
        ("WebSocket from a foreign Origin", "/ws?token=" + token,
         dict(upgrade, Host=loopback, Origin="http://evil.example:%d" % port), 403),
        ("WebSocket without the token", "/ws",
         dict(upgrade, Host=loopback, Origin=ours), 403),
        ("unknown path", "/other?token=" + token, {"Host": loopback}, 404),
    ]
    for what, target, headers, expected in cases:
        got = status(port, target, headers)
        check(got == expected, "%s: %d (expected %d)" % (what, got, expected))
    # Bodies: the page takes none, and a large one is refused before it is read.
    for what, size, expected in (("a small body", 10, 405), ("a body over 4 KiB", 5000, 413)):
        got = status(port, "/?token=" + token, {"Host": loopback}, "POST", b"x" * size)
        check(got == expected, "POST with %s: %d (expected %d)" % (what, got, expected))


def check_loopback_only(port):
    # /proc/net/tcp lists listening sockets (state 0A) with their local address in hex.
    addresses = []
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            local, state = line.split()[1], line.split()[3]
            address, listen_port = local.split(":")
            if int(listen_port, 16) == port and state == "0A":
                addresses.append(address)
    check(addresses == ["0100007F"], "listens on 127.0.0.1 only: %s" % addresses)


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in CHROMIUM_FLAGS + ["--user-data-dir=" + profile,
                                  "--window-size=%d,%d" % WINDOW]:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(WAIT_S)
    driver.set_script_timeout(WAIT_S)
    return driver


def text_of(driver, element_id):
    element = driver.find_element(By.ID, element_id)
    return element.get_attribute("value") if element.tag_name == "input" else element.text


def pin_text(driver, key):
    found = driver.find_elements(By.ID, "value-" + key) or driver.find_elements(By.ID,
                                                                               "input-" + key)
    return text_of(driver, found[0].get_attribute("id")) if found else ""


def check_page(driver, address, screenshot):
    driver.get(address)
    wait = WebDriverWait(driver, WAIT_S)
    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "section .pin"))
    for module, pins in EXPECTED_PINS.items():
        sections = driver.find_elements(By.ID, "module-" + module)
        check(len(sections) == 1, "the page shows module %s" % module)
        if sections:
            shown = sections[0].text
            check(shown.startswith(module), "%s's panel is headed by its name" % module)
            for pin in pins:
                check(pin in shown, "%s's panel names pin %s" % (module, pin))
    wait.until(lambda d: text_of(d, "status") == "running")

    # The documented script leaves the blinker on, and it feeds the label too: off first.
    lamp = driver.find_element(By.ID, "lamp-2.0")
    driver.find_element(By.ID, "choice-2.3-0").click()
    wait.until(lambda d: "on" not in lamp.get_attribute("class").split())

    # The label (module 1) leads with its text, large and whole; the selector (bools pin 0)
    # is shown as its eleven positions.
    lead = "lead-1"
    positions = driver.find_elements(By.CSS_SELECTOR, "[id^='position-0.0-']")
    check(len(positions) == 11, "the selector shows its 11 positions (%d)" % len(positions))
    for position in ("3", "7"):
        driver.find_element(By.ID, "position-0.0-" + position).click()
        try:
            wait.until(lambda d: text_of(d, lead) == "step " + position)
        except Exception:
            pass
        check(text_of(driver, lead) == "step " + position,
              "selector at %s: the label reads %r" % (position, text_of(driver, lead)))
    check(driver.find_element(By.ID, "position-0.0-7").get_attribute("aria-checked") == "true",
          "the chosen position is marked")
    sizes = driver.execute_script("""
        const lead = document.getElementById(arguments[0]);
        return [parseFloat(getComputedStyle(lead).fontSize),
                parseFloat(getComputedStyle(document.body).fontSize),
                lead.scrollWidth - lead.clientWidth];""", lead)
    check(sizes[0] >= 1.5 * sizes[1] and sizes[2] <= 0,
          "the label's text is large and whole (%.0f px over %.0f px, %d px cut)" % tuple(sizes))

    # What the module writes or a wire feeds is shown, never editable.
    editable = driver.execute_script("""
        return [...document.querySelectorAll(".pin")].filter(row =>
            row.querySelector(".tag.shows") &&
            row.querySelector("input, select, textarea, button")).map(row => row.id);""")
    check(editable == [], "no pin the module writes or a wire feeds is editable: %s" % editable)
    check("from bools.Bool" in driver.find_element(By.ID, "module-label").text,
          "a wired pin names its wire")

    # An empty or non-numeric entry is refused in place and nothing is sent.
    field = driver.find_element(By.ID, "input-2.2")
    for typed, why in (("", "empty"), ("--", "not a whole number")):
        field.send_keys(Keys.CONTROL + "a" + Keys.NULL, Keys.DELETE, typed, Keys.TAB)
        check(why in text_of(driver, "error-2.2") and
              field.get_attribute("aria-invalid") == "true",
              "MS %r is refused beside the pin: %s" % (typed, text_of(driver, "error-2.2")))
    time.sleep(0.2)
    check(not driver.find_element(By.ID, "error").is_displayed(),
          "nothing was sent for the refused entries")
    field.send_keys(Keys.CONTROL + "a" + Keys.NULL, Keys.DELETE, "200", Keys.TAB)
    wait.until(lambda d: field.get_attribute("aria-invalid") == "false")

    # The blinker (module 2): MODE (pin 3) switched from the page, its lamp (pin 0) follows.
    before = lamp.get_attribute("class")
    driver.find_element(By.ID, "choice-2.3-1").click()
    started = time.monotonic()
    changed = False
    while time.monotonic() - started < BLINK_WAIT_S and not changed:
        changed = lamp.get_attribute("class") != before
        time.sleep(0.02)
    check(changed, "the blinker's lamp changed within %.0f s of switching it on" % BLINK_WAIT_S)

    # At 1200 x 800 every card fits the window's height.
    tallest, height = driver.execute_script(
        "return [Math.max(...[...document.querySelectorAll('section.card')]"
        ".map(card => card.getBoundingClientRect().bottom)), innerHeight]")
    check(tallest <= height, "the cards fit the window (bottom at %d of %d px)" % (tallest, height))

    if screenshot:
        driver.save_screenshot(screenshot)

    # A narrow window: the cards stack and nothing spills sideways.
    driver.set_window_size(*NARROW_WINDOW)
    overflow = driver.execute_script(
        "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
    check(overflow <= 0, "nothing spills sideways in a narrow window (%d px)" % overflow)
    driver.set_window_size(*WINDOW)

    # Bad messages are answered with an error, and the run goes on.
    for message in ["not json", '{"type":"dance"}', '{"type":"set","module":"tick"}',
                    '{"type":"set","module":"tick","pin":"MS","value":"fast"}',
                    '{"type":"set","module":"nobody","pin":"MS","value":1}',
                    '{"type":"set","module":"tick","pin":"MS","value":""}',
                    '{"type":"set","module":"label","pin":"3","value":"mine"}',
                    '{"type":"set","module":"label","pin":"5","value":true}',
                    '{"type":"set","module":"tick","pin":"MS","value":"%s"}' % ("9" * 5000)]:
        reply = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const token = new URLSearchParams(location.search).get("token");
            const socket = new WebSocket("ws://" + location.host + "/ws?token=" + token);
            socket.onmessage = event => {
              const message = JSON.parse(event.data);
              if (message.type === "error") { socket.close(); done(message.text); }
            };
            socket.onopen = () => socket.send(arguments[0]);
            socket.onclose = () => done(null);""", message)
        check(bool(reply), "%.40s... answered with an error: %s" % (message, reply))
    check(text_of(driver, "status") == "running", "the run goes on after bad messages")

    driver.find_element(By.ID, "stop").click()
    wait.until(lambda d: text_of(d, "status") == "the run has ended")
    check(True, "the page's Stop ends the run and the page says so")


def play_metered(command, log_path, env, what, profile, screenshot):
    """Runs the pxhost `command` (a panel run of widen.toml), and checks in the browser that
    its meters move and the goniometer draws the pair, then that the page's Stop ends it
    with status 0; `what` names the run in the checks."""
    process = None
    driver = None
    try:
        with open(log_path, "w") as log:
            process, address, _, _ = start_pxhost(command, log, env)
            driver = browser(profile)
            driver.get(address)
            peaks, points, correlation = watch_meters(driver)
            check(len(peaks) > 2, "the meters move while %s plays (%d readings)"
                  % (what, len(peaks)))
            check(points > 0 and -1 <= correlation <= 1,
                  "the goniometer of %s draws %d points, correlation %.2f"
                  % (what, points, correlation))
            if screenshot:
                driver.save_screenshot(screenshot)
            driver.find_element(By.ID, "stop").click()
            check(process.wait(timeout=WAIT_S) == 0, "%s ends with status 0 on Stop" % what)
    finally:
        if driver is not None:
            driver.quit()
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()


def check_meters(pxhost, work, profile, screenshot):
    """patch widen.toml IN OUT --panel: the page meters what plays, its levels moving, and
    shows the pair on a goniometer with its correlation."""
    widen = os.path.join(os.path.dirname(os.path.abspath(sys.argv[2])), "widen.toml")
    noise = os.path.join(work, "noise.wav")
    subprocess.run([pxhost, "-q", "tone", noise, "--seconds", "60", "--noise", "pink"],
                   check=True)
    play_metered([pxhost, "patch", widen, noise, os.path.join(work, "wide.wav"), "--panel",
                  "--seconds", str(RUN_LIMIT_S)], os.path.join(work, "meters.log"), None,
                 "the patch", profile, screenshot)


def start_jack():
    """A dummy JACK server under a name of this test's own, so runs side by side never
    meet; None where jackd is not installed."""
    if shutil.which("jackd") is None or shutil.which("jack_lsp") is None:
        return None, None
    env = dict(os.environ, JACK_DEFAULT_SERVER="pxhost-browser-test-%d" % os.getpid())
    server = subprocess.Popen(["jackd", "--no-realtime", "-d", "dummy", "-r", "48000",
                               "-p", "256"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env=env)
    deadline = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < deadline:
        if subprocess.run(["jack_lsp"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return server, env
        time.sleep(0.1)
    server.terminate()
    server.wait()
    raise RuntimeError("the dummy JACK server did not start")


def watch_meters(driver):
    """The peaks the first channel's meter shows over METER_WATCH_S, and the goniometer's
    points and correlation."""
    WebDriverWait(driver, WAIT_S).until(lambda d: d.find_elements(By.ID, "meter-1"))
    peaks = set()
    started = time.monotonic()
    while time.monotonic() - started < METER_WATCH_S:
        peaks.add(driver.find_element(By.ID, "meter-0").get_attribute("data-peak"))
        time.sleep(0.1)
    points = int(driver.find_element(By.ID, "scope").get_attribute("data-points") or 0)
    return peaks, points, float(text_of(driver, "correlation"))


def check_live_meters(pxhost, work, profile, screenshot):
    """patch widen.toml IN --live --loop --panel on a dummy JACK server: the page of the
    patch the server plays, its meters moving and the pair on the goniometer."""
    server, env = start_jack()
    if server is None:
        print("skip the live case: jackd or jack_lsp is not installed")
        return
    widen = os.path.join(os.path.dirname(os.path.abspath(sys.argv[2])), "widen.toml")
    noise = os.path.join(work, "noise.wav")
    try:
        play_metered([pxhost, "patch", widen, noise, "--live", "--loop", "--panel",
                      "--seconds", str(RUN_LIMIT_S)], os.path.join(work, "live.log"), env,
                     "the live run", profile, screenshot)
    finally:
        server.terminate()
        server.wait(timeout=WAIT_S)


def check_run_panel(pxhost, work):
    """pxhost run PLUGIN MODULE --panel --open serves the module's page and hands its
    address to xdg-open (a stand-in here); Ctrl-C ends it by the signal."""
    opened = os.path.join(work, "opened")
    stand_in = os.path.join(work, "bin")
    os.mkdir(stand_in)
    with open(os.path.join(stand_in, "xdg-open"), "w") as script:
        script.write('#!/bin/sh\nprintf %%s "$1" > "%s.part" && mv "%s.part" "%s"\n'
                     % (opened, opened, opened))
    os.chmod(os.path.join(stand_in, "xdg-open"), 0o755)
    env = dict(os.environ, PATH=stand_in + os.pathsep + os.environ["PATH"])
    process = None
    try:
        with open(os.path.join(work, "run.log"), "w") as log:
            process, address, port, token = start_pxhost(
                [pxhost, "run", "utilkit", "zk_Tick", "--panel", "--open"], log, env)
            got = status(port, "/?token=" + token, {"Host": "127.0.0.1:%d" % port})
            check(got == 200, "run --panel serves its page: %d" % got)
            deadline = time.monotonic() + WAIT_S
            while not os.path.exists(opened) and time.monotonic() < deadline:
                time.sleep(0.05)
            check(os.path.exists(opened) and open(opened).read() == address,
                  "--open hands the address to xdg-open")
            process.send_signal(signal.SIGINT)
            # Its report written, it ends by the signal, as every interrupted command does.
            check(process.wait(timeout=WAIT_S) == -signal.SIGINT,
                  "run --panel ends by SIGINT on Ctrl-C")
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()


def main():
    pxhost, patch, script = sys.argv[1:4]
    screenshot = sys.argv[4] if len(sys.argv) > 4 else None
    work = tempfile.mkdtemp(prefix="pxpanel-")
    process = None
    driver = None
    try:
        with open(os.path.join(work, "pxhost.log"), "w") as log:
            process, address, port, token = start_pxhost(
                [pxhost, "patch", patch, "--script", script, "--panel", "--port", "0",
                 "--seconds", str(RUN_LIMIT_S)], log)
            check(True, "pxhost printed " + address.split("?")[0])
            check_refusals(port, token)
            check_loopback_only(port)
            driver = browser(os.path.join(work, "profile"))
            check_page(driver, address, screenshot)
            check(process.wait(timeout=WAIT_S) == 0, "pxhost ended with status 0 after Stop")
        check_run_panel(pxhost, work)
        check_meters(pxhost, work, os.path.join(work, "profile-meters"),
                     screenshot and screenshot.replace(".png", "-audio.png"))
        check_live_meters(pxhost, work, os.path.join(work, "profile-live"),
                          screenshot and screenshot.replace(".png", "-live.png"))
    except Exception as error:  # reported as a failure, after everything is stopped
        failures.append(repr(error))
        print("FAIL", repr(error))
    finally:
        if driver is not None:
            driver.quit()
        if process is not None and process.poll() is None:
            process.send_signal(signal.SIGINT)
            try:
                process.wait(timeout=WAIT_S)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if failures:
            with open(os.path.join(work, "pxhost.log")) as log:
                print("pxhost's output (last lines):\n" + "".join(log.readlines()[-30:]))
        shutil.rmtree(work, ignore_errors=True)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
