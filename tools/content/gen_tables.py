"""Makes the game's big regular tables from a small balance design. Run by hand
(/usr/bin/python3 tools/content/gen_tables.py); its JSON output under content/data is committed and may
then be edited as text. Integers are written without a fraction; the same design gives the same bytes.

Tables made: the five characters' level curves ("jsonb/player_%d", enciphered at build), the world-map
positions ("json/mappos.json"), the dungeon rewards by furthest position ("json/ins_reward.json"), the
battle tables (tables_battle.py) and the tables of what the player owns and buys (tables_items.py)."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tables_battle  # noqa: E402
import tables_items  # noqa: E402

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
    """A winding road across the island, left to right and back, rows from the bottom. The first row
    stands well above the map's bottom edge and the first column clear of the left one: in the main menu
    the battle map's ground covers the lowest part of the world map and a column of buttons its left
    edge, and the party starts at that corner."""
    width, height = MAP_SIZE
    rows, per_row = 9, 9
    bottom, top = 460, 160
    pos = []
    for i in range(POSITIONS):
        row, k = divmod(i, per_row)
        column = k if row % 2 == 0 else per_row - 1 - k
        x = 260 + column * (width - 520) // (per_row - 1)
        y = bottom + row * (height - bottom - top) // (rows - 1) + int(40 * math.sin(i))
        pos.append([x, y])
    return {"pos": pos}


def instance_rewards():
    rewards = []
    for position in range(POSITIONS):
        tier = position // 9  # 0..8
        # "equip" is a count of parts: the reward is part 1499 + 10 x (a random character) + "equip_lv".
        rewards.append({"stage": position, "exp": 30 + 12 * position, "gold": 50 + 20 * position,
                        "equip": 3 + tier, "equip_lv": 1 + min(9, tier)})
    return rewards


def normalised(value):
    """Whole numbers as integers (a table reader may want a JSON integer), other numbers rounded."""
    if isinstance(value, float):
        value = round(value, 4)
        return int(value) if value.is_integer() else value
    if isinstance(value, list):
        return [normalised(v) for v in value]
    if isinstance(value, dict):
        return {k: normalised(v) for k, v in value.items()}
    return value


def encode(value):
    """One record per line, so that the committed tables diff and edit well as text."""
    def one(v):
        return json.dumps(v, separators=(",", ":"), sort_keys=True, ensure_ascii=False)
    if isinstance(value, list) and value:
        return "[\n" + ",\n".join(one(v) for v in value) + "\n]\n"
    if isinstance(value, dict) and value and all(isinstance(v, dict) for v in value.values()):
        # Members in their numbering order: "Mons_2" before "Mons_10".
        def order(key):
            digits = key.rsplit("_", 1)[-1]
            return (0, int(digits)) if digits.isdigit() else (1, key)
        lines = [json.dumps(k) + ":" + one(value[k]) for k in sorted(value, key=order)]
        return "{\n" + ",\n".join(lines) + "\n}\n"
    return one(value) + "\n"


def write(data_dir, rel, value):
    path = os.path.join(data_dir, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(encode(normalised(value)))


def main(argv):
    data_dir = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content", "data")
    for index, character in enumerate(CHARACTERS):
        write(data_dir, f"jsonb/player_{index}.json", level_curve(character))
    write(data_dir, "json/mappos.json", map_positions())
    write(data_dir, "json/ins_reward.json", instance_rewards())

    monsters = tables_battle.monsters()
    stages = tables_battle.stages()
    write(data_dir, "json/monster.json", monsters)
    write(data_dir, "json/monster_kill.json", tables_battle.monster_kills(monsters))
    write(data_dir, "json/stage.json", stages)
    write(data_dir, "json/stage_nostop.json", tables_battle.endless_stage())
    write(data_dir, "json/instance_stage.json", tables_battle.dungeon_stage())
    write(data_dir, "json/instance.json", tables_battle.instance_tasks())

    skills, role_skills = tables_items.skills()
    write(data_dir, "json/role_kill.json", skills)
    write(data_dir, "json/role_attrib.json", role_skills)
    write(data_dir, "jsonb/role_equip.json", tables_items.equips())
    write(data_dir, "jsonb/shopitem.json", tables_items.shop_items())
    write(data_dir, "json/shop_attr.json", tables_items.shops(skills))
    write(data_dir, "json/stage_name.json", tables_items.stage_names(stages))
    page = tables_items.store_page()
    write(data_dir, "jsonb/storepage_0.json", page)
    for band, cells in enumerate(tables_items.store_boxes(page)):
        write(data_dir, f"json/storebox_config_{band}.json", cells)
    write(data_dir, "jsonb/wenponup.json", tables_items.weapon_upgrades())
    write(data_dir, "jsonb/ins_equip.json", tables_items.dungeon_gear())
    write(data_dir, "storeassets/store2.json", tables_items.store_catalogue())
    write(data_dir, "activitys/Guoqing.json", tables_items.national_day())


if __name__ == "__main__":
    main(sys.argv)
