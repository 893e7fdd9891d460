#!/usr/bin/env python3
"""Draws the program's icon for the desktop's menus in the hicolor sizes.

The picture is the main window's own icon (draw_program of res/icons/make_icons.py), drawn
afresh at each size rather than scaled, so that every size is sharp. Writes
packaging/icons/hicolor/<N>x<N>/apps/vantrel.png. Pure Python, deterministic: running it again
gives the same files.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def load_drawing():
    spec = importlib.util.spec_from_file_location("make_icons", os.path.join(ROOT, "res/icons/make_icons.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    icons = load_drawing()
    for size in SIZES:
        folder = os.path.join(HERE, "icons/hicolor/%dx%d/apps" % (size, size))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "vantrel.png"), "wb") as f:
            f.write(icons.png(icons.render(size, icons.draw_program, 16)))
    print("%d sizes of the program's icon" % len(SIZES))


if __name__ == "__main__":
    main()
