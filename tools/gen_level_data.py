#!/usr/bin/env python3
"""Writes assets/levels.json and assets/scenery.json, the level design the level scene reads.

The levels are cut from three tours of the terrain's road network, each level longer than the
one before: the ring road alone (gentle bends), the north road then round the ring and along the
winding switchback, and the switchback twice with the north road between. Everything on a level
is placed by distance along its route; the game resolves the distances on the terrain and
refuses a file whose distances leave a road or the route, or that puts a trigger by the spawn
point or on a stretch the route drives before it.

    tools/gen_level_data.py            # rewrite both files
    tools/gen_level_data.py --check    # exit 1 when the committed files differ from the output

Road distances below come from the terrain's roads (assets/terrain.json): where the roads meet,
in metres along each road. Re-measure them when the roads change.
"""
import json
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"

RING_LOOP = 1336.2  # the ring road, once round
# Junctions, as distances along each road.
S_RING, E_RING, N_RING, W_RING = 0.0, 334.0, 668.0, 1004.0  # ring meets north (S, N), switchback (W, E)
NORTH_END, SWITCHBACK_END = 406.5, 475.7
X_SWITCHBACK, X_NORTH = 264.0, 196.0  # switchback crosses the north road
SPAWN_RING = 1296.0  # on the ring, 40 m before the south junction, heading east

LEVELS = 25
FIRST_LENGTH, LAST_LENGTH = 400.0, 1900.0

# Tours as legs [road, from, to]; the last leg is open-ended (cut at the level's length).
TOURS = {
    "ring": [["ring", SPAWN_RING, None]],
    "north": [
        ["ring", SPAWN_RING, RING_LOOP],
        ["north", 0.0, NORTH_END],
        ["ring", N_RING, RING_LOOP + E_RING],
        ["switchback", SWITCHBACK_END, 0.0],
    ],
    "switchback": [
        ["ring", SPAWN_RING, RING_LOOP + E_RING],
        ["switchback", SWITCHBACK_END, X_SWITCHBACK],
        ["north", X_NORTH, NORTH_END],
        ["ring", N_RING, W_RING],
        ["switchback", 0.0, X_SWITCHBACK],
        ["north", X_NORTH, 0.0],
    ],
}
# Which tour each level is cut from: gentle first, the switchback more often later. The tours
# drive no stretch of road twice (but for the 40 m past the spawn point, which stays empty).
LEVEL_TOURS = [
    "ring", "north", "ring", "north", "ring", "switchback", "north", "ring", "switchback", "north",
    "ring", "switchback", "north", "ring", "switchback", "north", "switchback", "north", "switchback", "north",
    "north", "north", "north", "north", "north",
]
# Metres added to a level's length where the even spacing would put its finish at a crossing or
# by the spawn point.
LENGTH_NUDGE = {17: 30, 18: 60}

FIRST_COIN = 60.0     # nothing within reach of the spawn point
COIN_SPACING = 40.0
FIRST_REFUEL = 150.0  # route metres; a full tank lasts 30 s
REFUEL_KEEP_CLEAR = 25.0  # no coin or save point this close to a pad (the detour leaves the road)
DETOUR_HALF = 18.0
FINISH_RUNOUT = 12.0


def cut(tour, length):
    legs, left = [], length
    for road, start, end in tour:
        span = abs(end - start) if end is not None else float("inf")
        if span >= left:
            legs.append([road, start, round(start + (left if end is None or end > start else -left), 1)])
            return legs
        legs.append([road, start, end])
        left -= span
    raise ValueError("tour too short")


def near_spawn(legs, d, reach=36.0):
    """Whether route distance d passes within reach of the spawn point (a loop back past it)."""
    for road, start, end in legs:
        span = abs(end - start)
        if d <= span:
            if road != "ring":
                return False
            s = start + (d if end > start else -d)
            gap = abs((s - SPAWN_RING + RING_LOOP / 2) % RING_LOOP - RING_LOOP / 2)
            return gap < reach
        d -= span
    return False


def refuel_spacing(level):
    # Pads further apart as the levels go on: less fuel to spare.
    return 150.0 + 50.0 * (level - 1) / (LEVELS - 1)


def design(level):
    length = FIRST_LENGTH + (LAST_LENGTH - FIRST_LENGTH) * (level - 1) / (LEVELS - 1) + LENGTH_NUDGE.get(level, 0)
    legs = cut(TOURS[LEVEL_TOURS[level - 1]], length)
    end = length - FINISH_RUNOUT
    joins, x = [], 0.0
    for _, start, stop in legs[:-1]:
        x += abs(stop - start)
        joins.append(x)

    def bad_pad(d):
        # Not by the spawn point, and not where the route turns from one road onto another.
        return near_spawn(legs, d, 36.0 + DETOUR_HALF) or any(abs(d - j) < DETOUR_HALF + 20 for j in joins)

    refuels, d, side = [], FIRST_REFUEL, "right"
    while d < end - DETOUR_HALF - 20:
        while bad_pad(d):
            d -= 10  # earlier rather than later: the tank must last to the next pad
        refuels.append([round(d, 1), side])
        side = "left" if side == "right" else "right"
        d += refuel_spacing(level)
    # The last stretch to the finish gets no more than the spacing either.
    if refuels and end - refuels[-1][0] > refuel_spacing(level):
        d = refuels[-1][0] + (end - refuels[-1][0]) / 2
        while bad_pad(d):
            d -= 10
        if d - refuels[-1][0] >= 2 * DETOUR_HALF + 10:
            refuels.append([round(d, 1), side])
    pads = [r[0] for r in refuels]

    def clear(x):
        return all(abs(x - p) > REFUEL_KEEP_CLEAR for p in pads) and not near_spawn(legs, x)

    saves = []
    if level >= 3:
        count = 1 if level < 10 else 2 if level < 18 else 3
        for i in range(1, count + 1):
            x = length * i / (count + 1)
            while not clear(x):
                x += 10
            saves.append(round(x, 1))
    coins, x = [], FIRST_COIN
    while x < end - 20:
        if clear(x) and all(abs(x - s) > 8 for s in saves):
            coins.append(round(x, 1))
        x += COIN_SPACING
    return {
        "level": level,
        "legs": legs,
        "award": 100 + 20 * (level - 1),
        "coinScore": 10 + 5 * ((level - 1) // 5),
        "coins": coins,
        "refuels": refuels,
        "savePoints": saves,
    }


def levels_document():
    sea = 6.5  # fail boxes reach 0.5 m above the water (4 m) from 8.5 m below it
    return {
        "spawn": {"road": "ring", "at": SPAWN_RING},
        "autopilot": {"cruiseKmh": 40, "refuelStopSeconds": 1.0},
        "failAreas": [
            {"name": "SeaNorth", "center": [0, -2, 247], "halfExtents": [260, sea, 14]},
            {"name": "SeaSouth", "center": [0, -2, -247], "halfExtents": [260, sea, 14]},
            {"name": "SeaEast", "center": [247, -2, 0], "halfExtents": [14, sea, 260]},
            {"name": "SeaWest", "center": [-247, -2, 0], "halfExtents": [14, sea, 260]},
            {"name": "LakeSouthEast", "center": [106.5, -0.5, -93.5], "halfExtents": [28.5, 4.8, 25.5]},
            {"name": "LakeNorthWest", "center": [-122, -0.5, 96.5], "halfExtents": [14, 4.8, 15.5]},
        ],
        "levels": [design(n) for n in range(1, LEVELS + 1)],
    }


# --- Scenery ---------------------------------------------------------------------------------

VARIANTS = [
    ("Pines", ["pine"] * 6 + ["rock"], 70),
    ("Birches", ["birch"] * 5 + ["bush"] * 2, 70),
    ("Rocks", ["rock"] * 4 + ["bush", "pine"], 55),
    ("Farm", ["barn", "fence", "fence", "bush", "birch", "lamp"], 45),
    ("Lakeside", ["birch", "pine", "bush", "lamp", "rock"], 55),
]
LAKES = [(79, 134, -118, -69), (-135, -109, 82, 111)]
KEEP_OFF_ROADS = 22.0  # from the roads' control polylines (the smooth road stays within a few metres)


def road_polylines():
    terrain = json.loads((ASSETS / "terrain.json").read_text())
    lines = []
    for road in terrain["roads"]:
        pts = [tuple(p) for p in road["points"]]
        if road.get("closed"):
            pts.append(pts[0])
        lines.append(pts)
    return lines


def distance_to_segment(p, a, b):
    ax, az = a
    bx, bz = b
    px, pz = p
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz or 1)))
    cx, cz = ax + t * dx, az + t * dz
    return ((px - cx) ** 2 + (pz - cz) ** 2) ** 0.5


def free_spot(p, lines):
    x, z = p
    if abs(x) > 215 or abs(z) > 215:
        return False
    if any(x0 - 8 <= x <= x1 + 8 and z0 - 8 <= z <= z1 + 8 for x0, x1, z0, z1 in LAKES):
        return False
    if (x - SPAWN_X) ** 2 + (z - SPAWN_Z) ** 2 < 40 ** 2:
        return False
    return all(distance_to_segment(p, a, b) > KEEP_OFF_ROADS for line in lines for a, b in zip(line, line[1:]))


SPAWN_X, SPAWN_Z = -40.0, -186.0


def scenery_document():
    lines = road_polylines()
    rng = random.Random(1723)
    variants = []
    for name, kinds, count in VARIANTS:
        props = []
        while len(props) < count:
            p = (rng.uniform(-215, 215), rng.uniform(-215, 215))
            if free_spot(p, lines):
                props.append([rng.choice(kinds), round(p[0], 1), round(p[1], 1), round(rng.uniform(-180, 180))])
        variants.append({"name": name, "props": props})
    return {"variants": variants}


def dump(document, rows):
    """JSON with the members in `rows` (lists) written one entry per line, the rest on one line each."""
    lines = []
    for key, value in document.items():
        if key in rows:
            entries = [rows[key](e) for e in value]
            lines.append(f'  "{key}": [\n' + ",\n".join("    " + e for e in entries) + "\n  ]")
        else:
            lines.append(f'  "{key}": {json.dumps(value)}')
    return "{\n" + ",\n".join(lines) + "\n}\n"


def dump_variant(variant):
    props = ",\n".join("      " + json.dumps(p) for p in variant["props"])
    return '{"name": ' + json.dumps(variant["name"]) + ', "props": [\n' + props + "\n    ]}"


def main():
    outputs = {
        ASSETS / "levels.json": dump(levels_document(), {"failAreas": json.dumps, "levels": json.dumps}),
        ASSETS / "scenery.json": dump(scenery_document(), {"variants": dump_variant}),
    }
    if "--check" in sys.argv[1:]:
        stale = [str(p) for p, text in outputs.items() if not p.exists() or p.read_text() != text]
        for p in stale:
            print(f"{p} differs from the generator's output", file=sys.stderr)
        return 1 if stale else 0
    for path, text in outputs.items():
        path.write_text(text)
        print(f"wrote {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
