#!/usr/bin/env python3
"""Writes the web console's mark (a tabby cat head) and its logo (the mark plus the word "PurrBox")
as SVG, each in a version for the light theme and a lighter one for the dark theme. The word is drawn
as rounded strokes, not text, so it looks the same without any font.

    python3 frontend/assets/make-console-logos.py    # rewrites frontend/public/assets/images/{logo,icon}*.svg
"""
import os

LIGHT = {"head": "#f08e2c", "ear": "#f9c48e", "stripe": "#be5f14", "face": "#2d1e19", "word": "#27272a"}
DARK = {"head": "#fbb36a", "ear": "#fde1c2", "stripe": "#d9792a", "face": "#2d1e19", "word": "#f4f4f5"}

STROKE = 3.2
GAP = 2.6  # ink gap between letters
BASE, CAP, XH = 25.0, 7.0, 13.0

# Each letter: (advance width of its centre line, path data drawn from x = 0).
LETTERS = {
    "P": (10.5, f"M0 {BASE}V{CAP}H5.5A5 5 0 0 1 5.5 17H0"),
    "u": (10.0, f"M0 {XH}V20A5 5 0 0 0 10 20V{XH}M10 {XH}V{BASE}"),
    "r": (7.0, f"M0 {BASE}V{XH}M0 19A6 6 0 0 1 6 {XH}H7"),
    "B": (10.5, f"M0 {BASE}V{CAP}H4.5A4 4 0 0 1 4.5 15H0M4.5 15H5.5A5 5 0 0 1 5.5 {BASE}H0"),
    "o": (12.0, f"M0 19A6 6 0 1 0 12 19A6 6 0 1 0 0 19Z"),
    "x": (10.0, f"M0 {XH}L10 {BASE}M10 {XH}L0 {BASE}"),
}


def mark(c):
    """The cat head in a 32 x 32 box."""
    return "\n".join([
        f'  <path d="M3.2 17.5 5.2 3.2 14.6 9.4ZM28.8 17.5 26.8 3.2 17.4 9.4Z" fill="{c["head"]}" stroke="{c["head"]}" stroke-width="1.2" stroke-linejoin="round"/>',
        f'  <path d="M6.4 12.6 7.3 6.6 11.6 9.6ZM25.6 12.6 24.7 6.6 20.4 9.6Z" fill="{c["ear"]}"/>',
        f'  <ellipse cx="16" cy="19.2" rx="13.4" ry="11.2" fill="{c["head"]}"/>',
        f'  <path d="M16 9.4V13.4M12.4 10.2 13.1 13.6M19.6 10.2 18.9 13.6" stroke="{c["stripe"]}" stroke-width="1.5" stroke-linecap="round"/>',
        f'  <ellipse cx="11.3" cy="18.4" rx="1.9" ry="2.3" fill="{c["face"]}"/>',
        f'  <ellipse cx="20.7" cy="18.4" rx="1.9" ry="2.3" fill="{c["face"]}"/>',
        f'  <path d="M14.7 21.9H17.3L16 23.3Z" fill="{c["face"]}" stroke="{c["face"]}" stroke-width="0.8" stroke-linejoin="round"/>',
        f'  <path d="M13.2 24.6Q14.6 26 16 24.4Q17.4 26 18.8 24.6" fill="none" stroke="{c["face"]}" stroke-width="1.1" stroke-linecap="round" stroke-linejoin="round"/>',
    ])


def word(c, x0):
    parts, x = [], x0
    for ch in "PurrBox":
        width, d = LETTERS[ch]
        parts.append(f'    <path transform="translate({x:g} 0)" d="{d}"/>')
        x += width + STROKE + GAP
    end = x - STROKE - GAP + STROKE / 2
    body = "\n".join(parts)
    group = (f'  <g fill="none" stroke="{c["word"]}" stroke-width="{STROKE}" '
             f'stroke-linecap="round" stroke-linejoin="round">\n{body}\n  </g>')
    return group, end


def svg(width, height, label, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:g}" height="{height:g}" '
            f'viewBox="0 0 {width:g} {height:g}" role="img" aria-label="{label}">\n'
            f'  <title>{label}</title>\n{body}\n</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(os.path.dirname(here), "public", "assets", "images")
    os.makedirs(out, exist_ok=True)
    for suffix, colours in (("", LIGHT), ("-light", DARK)):
        group, end = word(colours, 40.0)
        files = {
            f"icon{suffix}.svg": svg(32, 32, "PurrBox", mark(colours)),
            f"logo{suffix}.svg": svg(round(end + 1), 32, "PurrBox", mark(colours) + "\n" + group),
        }
        for name, text in files.items():
            with open(os.path.join(out, name), "w", encoding="utf-8") as f:
                f.write(text)
            print(os.path.join(out, name))


if __name__ == "__main__":
    main()
