#!/usr/bin/python3
"""Renders the model space of a DXF drawing as a PNG picture.

Usage:
    /usr/bin/python3 scripts/render_dxf.py IN.dxf OUT.png [--detail X0,Y0,X1,Y1]... [--width INCHES]

The whole model space comes first; each --detail adds a close-up of that
window beside it. Entities are drawn in their layers' colours on a dark
background, as a CAD screen shows them; dimensions and leaders through the
blocks that hold their pictures, so that their texts show. Needs Debian's python3-ezdxf and
python3-matplotlib (scripts/setup.sh installs them).
"""

import argparse
import logging
import sys

import ezdxf
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402

BACKGROUND = "#1e2228"

# Text styles name fonts of the CAD program ("txt") that this machine lacks;
# the drawing add-on falls back to its default font without asking.
logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)


def window(text):
    try:
        x0, y0, x1, y1 = (float(v) for v in text.split(","))
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected X0,Y0,X1,Y1, got {text!r}")
    if x1 <= x0 or y1 <= y0:
        raise argparse.ArgumentTypeError(f"empty window {text!r}")
    return x0, y0, x1, y1


def draw(doc, ax):
    ax.set_facecolor(BACKGROUND)
    ctx = RenderContext(doc)
    Frontend(ctx, MatplotlibBackend(ax, adjust_figure=False)).draw_layout(doc.modelspace(), finalize=True)


def main(argv):
    parser = argparse.ArgumentParser(description="Render a DXF drawing's model space as PNG.")
    parser.add_argument("dxf")
    parser.add_argument("png")
    parser.add_argument("--detail", type=window, action="append", default=[], help="a close-up window X0,Y0,X1,Y1")
    parser.add_argument("--width", type=float, default=12.0, help="picture width in inches (100 dots an inch)")
    args = parser.parse_args(argv)

    try:
        doc = ezdxf.readfile(args.dxf)
    except (IOError, ezdxf.DXFStructureError) as err:
        print(f"render_dxf: cannot read {args.dxf}: {err}", file=sys.stderr)
        return 2

    panels = 1 + len(args.detail)
    # The whole drawing takes the room of about three close-ups.
    ratios = [2.6] + [1] * len(args.detail)
    height = args.width * 0.62 * 2.6 / sum(ratios)
    fig, axes = plt.subplots(1, panels, figsize=(args.width, height), gridspec_kw={"width_ratios": ratios},
                             squeeze=False)
    fig.patch.set_facecolor(BACKGROUND)
    axes = axes[0]
    draw(doc, axes[0])
    for ax, (x0, y0, x1, y1) in zip(axes[1:], args.detail):
        draw(doc, ax)
        ax.set_xlim(x0, x1)
        ax.set_ylim(y0, y1)
        ax.set_aspect("equal", adjustable="box")
        for spine in ax.spines.values():
            spine.set_visible(True)
            spine.set_color("#8a93a0")
        # The close-up's window, outlined on the whole drawing.
        axes[0].add_patch(plt.Rectangle((x0, y0), x1 - x0, y1 - y0, fill=False, edgecolor="#8a93a0",
                                        linewidth=0.8, linestyle="--"))
    fig.tight_layout()
    fig.savefig(args.png, dpi=100, facecolor=BACKGROUND)
    print(f"render_dxf: wrote {args.png}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
