"""Makes the game's big regular tables from a small balance design. Run by hand
(/usr/bin/python3 tools/content/gen_tables.py); its JSON output under content/data is committed and may
then be edited as text. Integers are written without a fraction; the same design gives the same bytes.

Tables made: the five characters' level curves ("jsonb/player_%d", enciphered at build), the world-map
positions ("json/mappos.json") and the dungeon rewards by furthest position ("json/ins_reward.json")."""
import json
import math
import os
import sys

LEVELS = 50
POSITIONS = 81
MAP_SIZE = (3062, 2396)

# Per character: health, defence points and attack at level 0, and their growth per level.
CHARACTERS = [
    {"hp": (120, 14), "dp": (20, 3), "attack": (18, 3)},   # hap: balanced
    {"hp": (160, 19), "dp": (30, 5), "attack": (12, 2)},   # tor: the shield
    {"hp": (100, 11), "dp": (15, 2), "attack": (22, 4)},   # sil: darts
    {"hp": (110, 13), "dp": (18, 3), "attack": (14, 2)},   # ruk: the healer
    {"hp": (105, 12), "dp": (16, 2), "attack": (24, 4)},   # mio: magic
]


def level_curve(character):
    hp0, hp_step = character["hp"]
    dp0, dp_step = character["dp"]
    at0, at_step = character["attack"]
    curve = {"hp": [], "exp": [], "dp": [], "attack": [], "def": [], "defadd": [], "hpadd": []}
    for level in range(LEVELS):
        curve["hp"].append(hp0 + hp_step * level)
        curve["dp"].append(dp0 + dp_step * level)
        curve["attack"].append(at0 + at_step * level)
        # Experience to reach this level from the one before: 0 at level 0, then a gentle power curve.
        curve["exp"].append(0 if level == 0 else int(round(40 * level ** 1.5)))
        curve["def"].append(level // 5)
        curve["defadd"].append(level // 10)
        curve["hpadd"].append(level // 10 * 5)
    return curve


def map_positions():
    """A winding road across the island, left to right and back, rows from the bottom."""
    width, height = MAP_SIZE
    rows, per_row = 9, 9
    pos = []
    for i in range(POSITIONS):
        row, k = divmod(i, per_row)
        column = k if row % 2 == 0 else per_row - 1 - k
        x = 180 + column * (width - 360) // (per_row - 1)
        y = 160 + row * (height - 320) // (rows - 1) + int(40 * math.sin(i))
        pos.append([x, y])
    return {"pos": pos}


def instance_rewards():
    rewards = []
    for position in range(POSITIONS):
        tier = position // 9  # 0..8
        rewards.append({"stage": position, "exp": 30 + 12 * position, "gold": 50 + 20 * position,
                        "equip": 500 + 10 * (position % 5) + min(9, tier), "equip_lv": 1 + min(9, tier)})
    return rewards


def write(data_dir, rel, value):
    path = os.path.join(data_dir, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(value, separators=(",", ":"), sort_keys=True) + "\n")


def main(argv):
    data_dir = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content", "data")
    for index, character in enumerate(CHARACTERS):
        write(data_dir, f"jsonb/player_{index}.json", level_curve(character))
    write(data_dir, "json/mappos.json", map_positions())
    write(data_dir, "json/ins_reward.json", instance_rewards())


if __name__ == "__main__":
    main(sys.argv)
