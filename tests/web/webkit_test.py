#!/usr/bin/env python3
"""The page in WebKit, Safari's engine: WebKitGTK's MiniBrowser driven by
WebKitWebDriver (Debian's webkit2gtk-driver) on the X display in DISPLAY, the
frame, Escape and the End button. Puppeteer drives no WebKit, so Debian's
selenium does. The same variables as page.test.mjs."""
import glob
import json
import io
import os
import subprocess
import time
import unittest

from PIL import Image
from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

BASE = os.environ["MW_WEB_URL"]
OUT = os.environ["MW_WEB_OUT"]
CHECK_FRAME = os.environ["MW_CHECK_FRAME"]
# How long the page may take to start, or to reach a state, on a loaded
# machine: only "never" told from "eventually", as STATE_MS in browser.mjs.
STATE_S = 60
DRIVER = "/usr/bin/WebKitWebDriver"
SIZE = tuple(json.loads(subprocess.run([CHECK_FRAME, "--look"], capture_output=True, text=True, check=True,
                                       timeout=STATE_S).stdout)[key] for key in ("window_width", "window_height"))


def driver_path():
    """Debian 12's Selenium (4.8) takes the driver's path as executable_path,
    13's (4.31) only in a Service."""
    if hasattr(webdriver, "WebKitGTKService"):
        return {"service": webdriver.WebKitGTKService(executable_path=DRIVER)}
    return {"executable_path": DRIVER}


def open_browser(window):
    options = webdriver.WebKitGTKOptions()
    options.binary_location = glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")[0]
    options.add_argument("--automation")
    driver = webdriver.WebKitGTK(options=options, **driver_path())
    try:
        driver.set_window_size(*window)
        driver.set_page_load_timeout(STATE_S)
        driver.set_script_timeout(STATE_S)
    except BaseException:
        driver.quit()
        raise
    return driver


def page_state(driver, states, seconds):
    WebDriverWait(driver, seconds).until(
        lambda d: d.execute_script("return document.body.dataset.state") in states)
    return driver.execute_script(
        "return [document.body.dataset.state, document.body.dataset.exitStatus,"
        " document.getElementById('status').innerText]")


def program_frame(png):
    """The canvas as shown, brought back to the program's own size: each
    program pixel read at the middle of the block that shows it."""
    shown = Image.open(io.BytesIO(png)).convert("RGB")
    frame = Image.new("RGB", SIZE)
    for y in range(SIZE[1]):
        from_y = int((y + 0.5) * shown.height / SIZE[1])
        for x in range(SIZE[0]):
            frame.putpixel((x, y), shown.getpixel((int((x + 0.5) * shown.width / SIZE[0]), from_y)))
    return frame


def shown_frame(driver, shot):
    """check_frame's verdict on the canvas, shot again until it passes or
    STATE_S have gone: the page says it runs before the program's first
    frame, and a canvas that the page has just fitted is blank until the next
    one, which a busy machine's WebKit may draw seconds later."""
    deadline = time.monotonic() + STATE_S
    while True:
        program_frame(driver.find_element(By.ID, "canvas").screenshot_as_png).save(shot)
        check = subprocess.run([CHECK_FRAME, shot], capture_output=True, text=True, timeout=STATE_S)
        if check.returncode == 0 or time.monotonic() > deadline:
            return check
        time.sleep(0.25)


# How each run ends, and the window it runs in: one in which the page shows
# the program at its own size, and one in which it shows it twice as large,
# which WebKit would smooth if it scaled the WebGL canvas itself.
ENDINGS = {
    "Escape": (lambda driver: ActionChains(driver).send_keys(Keys.ESCAPE).perform(), (800, 600)),
    "the End button": (lambda driver: driver.find_element(By.ID, "end").click(), (900, 1250)),
}


class WebKitPage(unittest.TestCase):
    def test_frame_then_the_end(self):
        for how, (end, window) in ENDINGS.items():
            with self.subTest(how):
                driver = open_browser(window)
                try:
                    driver.get(BASE)
                    state = page_state(driver, ("running", "ended", "failed"), STATE_S)
                    self.assertEqual(state[0], "running", f"the page says: {state[2]}")
                    shot = os.path.join(OUT, f"canvas-webkit-{window[0]}x{window[1]}.png")
                    check = shown_frame(driver, shot)
                    self.assertEqual(check.returncode, 0, f"check_frame {shot}: {check.stdout}{check.stderr}")
                    end(driver)
                    self.assertEqual(page_state(driver, ("ended", "failed"), STATE_S),
                                     ["ended", "0", "main_windows has ended."])
                finally:
                    driver.quit()


if __name__ == "__main__":
    unittest.main()
