# The game's palette and the Item record every generator returns. assets/README.md explains the
# colours; change a colour here and every image that uses it follows on the next build.
from dataclasses import dataclass, field
from typing import Optional, Tuple

# Candy colours of the interface, stickers and backgrounds (light from the top-left).
PINK = "#ff77b0"
ROSE = "#ff9ec7"
BLUSH = "#ffd3e3"
LILAC = "#b79bff"
LAVENDER = "#ded0ff"
MINT = "#5fdbb4"
SEAFOAM = "#c2f5e2"
SKY = "#6ec3ff"
BABY = "#cbe8ff"
LEMON = "#ffd95a"
BUTTER = "#fff1b0"
PEACH = "#ffae85"
CORAL = "#ff7d7d"
CREAM = "#fff8f3"
PLUM = "#7b3f6e"       # the one deep ink: text shadows, drop shadows, darkest outlines
GOLD = "#f7c04a"
GOLD_DEEP = "#d9902a"

# Skin art is drawn near white so a multiply tint becomes the skin colour itself.
SKIN = "#fffcfa"
SKIN_MID = "#f4ebe6"
SKIN_SHADE = "#e3d5cf"
SKIN_DEEP = "#d3c2bb"
SKIN_CREASE = "#c9b5ad"
SKIN_LINE = "#a8948c"

# The bare nail and the base lacquer the player paints over.
NAIL_PLATE = "#f6cfca"
NAIL_PLATE_DEEP = "#eab1ac"
NAIL_FREE_EDGE = "#fff3ee"
NAIL_LUNULA = "#fdebe7"
NAIL_LINE = "#c98c88"
LACQUER_BASE = "#f8d6d8"


@dataclass
class Item:
    """One image of the game: its resource path (no extension), its SVG and its metadata."""
    name: str
    svg: str
    w: int
    h: int
    ppu: float = 640.0
    pivot: Tuple[float, float] = (0.5, 0.5)  # fractions, (0, 0) = bottom-left
    border: Optional[Tuple[int, int, int, int]] = None  # left, bottom, right, top in pixels
    family: str = ""
    notes: dict = field(default_factory=dict)
