"""The battle tables of the balance design: monsters and their skill acts, the stages of the world map
(with the endless and dungeon stages), the dungeon tasks. Used by gen_tables.py."""

POSITIONS = 81
TIERS = 9  # regions of nine positions each, left to right across the map
# Boss stages; the same places are the hard-mode stages and the store's progress thresholds.
BOSS_STAGES = (10, 19, 32, 41, 48, 58, 61, 64, 68, 77, 80)
# The strength record of hard mode on the last boss: one stage past the map.
STAGE_RECORDS = POSITIONS + 1

REGIONS = ["Meadow Coast", "Whisper Woods", "Amber Hills", "Sunken Marsh", "Ember Canyon",
           "Frost Peaks", "Storm Plateau", "Shadow Vale", "Dragon Spire"]
PLACES = ["Gate", "Path", "Crossing", "Camp", "Ruins", "Bridge", "Grove", "Pass", "Summit"]

# Damage kinds: 0 fire, 1 thunder, 2 ice, 3 plain, 4 shrink, 5 confusion, 6 hold, 7 (never a state).
# Per armature: its display name, its weakness and its resistance (kind, factor).
NORMAL_KINDS = [
    ("slime", "Slime", (0, 1.5), (2, 0.7)),
    ("snake", "Marsh Snake", (2, 1.5), (0, 0.7)),
    ("black_luopo", "Black Radish", (0, 1.5), (1, 0.7)),
    ("tree_01", "Old Treant", (0, 1.8), (2, 0.6)),
    ("fire", "Fire Wisp", (2, 1.8), (0, 0.4)),
    ("bat", "Cave Bat", (1, 1.5), (6, 0.5)),
    ("crab", "Shell Crab", (1, 1.8), (3, 0.8)),
    ("ghost", "Pale Ghost", (0, 1.5), (5, 0.5)),
    ("wolf", "Grey Wolf", (2, 1.5), (4, 0.6)),
]
BOSS_KINDS = [("dragon01", "Dragon"), ("golem", "Golem")]
BOX_KIND = ("chest", "Treasure Mimic")
ATTRIBUTE_NAMES = ["fire", "thunder", "ice", "plain"]


def tier_of(position):
    return min(TIERS - 1, position // 9)


def tier_monsters(tier):
    """Monster positions of a tier: three normals, the boss, the box monster."""
    base = 1 + 5 * tier
    return {"normals": [base, base + 1, base + 2], "boss": base + 3, "box": base + 4}


def skill_table_key(code):
    if 300 <= code <= 399:
        return 0
    if 400 <= code <= 499:
        return 100
    return code


def _monster(position, typeid, tier, aniname, name, logic, defences):
    strength = 1 + tier
    boss = typeid == 1
    record = {
        "id": position, "typeid": typeid, "rank": 1 + tier // 3,
        "minatt": 4 * strength, "maxatt": 6 * strength, "hp": 60 * strength * (4 if boss else 1),
        "exper": 5 * strength, "runpro": 0, "mingold": 2 * strength, "maxgold": 4 * strength,
        "aniname": aniname, "name": name, "zoom": 0.5, "designSize": 1.6 if boss else 1,
        "design_type": typeid,  # experience and gold rates: normal, boss, box monster
        # Hits of the standard team it survives, and its own attacks that would defeat that team.
        "r_att_m": (24 + 2 * tier) if boss else 6 if typeid == 2 else 3 + tier // 2,
        "m_att_r": 6 if boss else 12 if typeid == 2 else 14 - tier // 3,
        "dropnums": [{"id": 1000, "pro": 0.05}],
        "def": [{"id": kind, "hurt": factor} for kind, factor in defences],
        "attlogic": logic,
    }
    return record


def monsters():
    """Monster 0 is the tutorial's weak monster; then each tier's five."""
    table = []
    tutorial = _monster(0, 0, 0, "slime", "Little Slime", [{"round": 3, "attNum": 1, "attid": [0]}], [(0, 1.5)])
    # Outlasts the tutorial's sixteen guided swaps (with the starting skills their hits come to about 24.5
    # standard-team hits) and falls to a few of the player's own; barely scratches the party.
    tutorial.update({"r_att_m": 27, "m_att_r": 30})
    table.append(tutorial)
    for tier in range(TIERS):
        group = tier_monsters(tier)
        for k, position in enumerate(group["normals"]):
            aniname, name, weak, strong = NORMAL_KINDS[(3 * tier + k) % len(NORMAL_KINDS)]
            if k == 0:
                logic = [{"round": 3, "attNum": 1, "attid": [0]}]
            elif k == 1:
                # Fire on a count of icons, or ice in one of the five patterns.
                cover = 300 if tier % 2 == 0 else 301
                logic = [{"round": 3, "attNum": 1, "attid": [0]},
                         {"round": 3, "attNum": 2 if cover == 300 else 1 + tier % 5, "attid": [cover]}]
            else:
                # Plants a special element: boom (kind 0) or thorn (kind 5), code = kind + 1.
                plant = 1 if tier % 2 == 0 else 6
                logic = [{"round": 2, "attNum": 2, "attid": [0]},
                         {"round": 4, "attNum": 1 + tier // 3, "attid": [plant]}]
            table.append(_monster(position, 0, tier, aniname, f"{name} {tier + 1}" if tier else name, logic,
                                  [weak, strong]))
        aniname, name = BOSS_KINDS[tier % 2] if tier < TIERS - 1 else BOSS_KINDS[0]
        logic = [{"round": 3, "attNum": 2, "attid": [100]},
                 {"round": 3, "attNum": 1, "attid": [201]},
                 {"round": 4, "attNum": 3, "attid": [401]}]
        table.append(_monster(group["boss"], 1, tier, aniname, f"{REGIONS[tier]} {name}", logic,
                              [((tier + 2) % 3, 1.3), (tier % 3, 0.8)]))
        # A box monster cannot be hurt until it transforms; then it strikes from entry 1 on.
        logic = [{"round": 4, "attNum": 1, "attid": [-1]},
                 {"next": 1, "round": 2, "attNum": 1, "attid": [0]}]
        table.append(_monster(group["box"], 2, tier, BOX_KIND[0], BOX_KIND[1], logic, [(3, 1)]))
    return {f"Mons_{m['id']}": m for m in table}


def _act(code, tier):
    key = skill_table_key(code)
    if code == -1:
        return {"role_act": "bianshen", "skill_act": "", "buff_act": "", "music_id": ""}
    if key == 201:
        # The boss's heavy strike brings the effect of its region's attribute.
        effect = f"skill_{ATTRIBUTE_NAMES[tier % 3]}_{1 + tier // 3}"
        return {"role_act": "attack100", "skill_act": effect, "buff_act": "", "music_id": "attack3.ogg"}
    if key == 100:
        return {"role_act": "attack100", "skill_act": "", "buff_act": "",
                "music_id": "attack2.ogg" if code == 100 else "attack5.ogg"}
    if key == 0:
        return {"role_act": "attack0", "skill_act": "", "buff_act": "",
                "music_id": "attack1.ogg" if code == 0 else "attack6.ogg"}
    return {"role_act": "attack0", "skill_act": "", "buff_act": "", "music_id": "attack4.ogg"}


def monster_kills(monster_table):
    """Per monster: the entry of every action code's skill-table key, and of the code itself (the
    monster's skill effect is looked up by the code)."""
    kills = {}
    for position in range(len(monster_table)):
        record = monster_table[f"Mons_{position}"]
        tier = min(TIERS - 1, max(0, position - 1) // 5)
        info = []
        seen = set()
        for entry in record["attlogic"]:
            code = entry["attid"][0]
            for act_id in (skill_table_key(code), code):
                if act_id not in seen:
                    seen.add(act_id)
                    info.append(dict(act_id=act_id, **_act(act_id, tier)))
        kills[str(position)] = {"info": info}
    return kills


def _stage_name(position):
    if position == 0:
        return "Shore of Beginnings"
    return f"{REGIONS[tier_of(position)]} {PLACES[position % 9]}"


def _waves(position):
    group = tier_monsters(tier_of(position))
    a, b, c = group["normals"]
    if position == 0:
        return [[[0]]]
    if position in BOSS_STAGES or position >= POSITIONS:
        return [[[a], [b, c]], [[group["boss"]]]]
    if position <= 4:
        return [[[a]], [[b]]]
    turn = position % 3
    p, q, r = ([a, b, c] * 2)[turn:turn + 3]
    return [[[p], [q, r]], [[r, p]]]


def stages():
    table = []
    for position in range(STAGE_RECORDS):
        tier = tier_of(position)
        boss = position in BOSS_STAGES or position >= POSITIONS
        name = _stage_name(min(position, POSITIONS - 1))
        record = {
            "id": position,
            "monsArray": _waves(position),
            "stageName": [name],
            "award_exp": (40 + 10 * position) * (2 if boss else 1),
            "award_gold": (60 + 15 * position) * (2 if boss else 1),
            "stage_des": (f"{name}\\nThe guardian of the {REGIONS[tier]} waits here." if boss else
                          f"{name}\\nMonsters of the {REGIONS[tier]} block the way."),
            "need_biaoqi": 0 if position == 0 else (3 if boss else 1 + position // 41),
            "style": 2 if boss else 0,
            "boxmons_monsid": -1, "boxmons_id": -1,
            # The standard team expected here (the balance formulas derive the monsters from it).
            "role_lv": min(49, position * 49 // 80),
            "gold_per": 24 + 2 * position, "exp_per": 30 + 3 * position,
            "arr_weapon_id": [min(9, position // 9)] * 4,
            "arr_weapon_lv": [min(9, position // 12)] * 4,
            "boxid": [], "boxpro": [],
            "sceneid": [min(4, position * 5 // POSITIONS)],
        }
        if position == 0:
            record["stage_des"] = f"{name}\\nA first fight on the beach."
        elif boss:
            record["boxid"], record["boxpro"] = [1, 2, 3], [0.5, 0.25, 0.1]
        else:
            record["boxid"], record["boxpro"] = [0, 1, 2], [0.3, 0.1, 0.03]
        if position % 7 == 0 and 0 < position < POSITIONS and not boss:
            record["boxmons_monsid"] = tier_monsters(tier)["box"]
            record["boxmons_id"] = min(3, tier // 2)
        table.append(record)
    return table


def endless_stage():
    waves = []
    for tier in range(TIERS):
        group = tier_monsters(tier)
        waves.append([group["normals"][:2], [group["normals"][2]]])
        if tier % 3 == 2:
            waves.append([[group["boss"]]])
    return [{"id": 100, "monsArray": waves, "stageName": ["Endless Tower"], "award_exp": 20,
             "award_gold": 30}]


def dungeon_stage():
    return [{"id": 101, "monsArray": [[[1, 2]], [[6, 7], [8]], [[11, 12, 13]]]}]


def instance_tasks():
    """Five tasks per dungeon, each with aims the board can reach: dungeon 0 asks for colours, 1 for a
    colour and the keys it keeps dropping in (its preset cells become slates in the way), 2 for a colour
    and the thorns planted on its preset cells."""
    sayings = ["Crush the colours before the moves run out!", "Find the keys behind the slates!",
               "Clear the thorns and gather the colours!"]
    tasks = []
    for dungeon in range(3):
        for n in range(5):
            index = 5 * dungeon + n
            cells = [[1 + (n + k) % 5, (2 * k + n) % 8] for k in range(3 + n % 3)]
            if dungeon == 0:
                aims = [{"id": n % 4, "num": 12 + 3 * n}, {"id": (n + 1) % 4, "num": 10 + 2 * n}]
                content, cells = 0, []
            elif dungeon == 1:
                aims = [{"id": n % 4, "num": 12 + 2 * n}, {"id": 4, "num": 1 + n // 2}]
                content = 5
            else:
                aims = [{"id": (n + 2) % 4, "num": 10 + 2 * n}, {"id": 8, "num": len(cells)}]
                content = 8
            tasks.append({"id": index, "type": dungeon, "step": 20 + 2 * n, "content": content,
                          "saying": sayings[dungeon], "Array": cells, "aim": aims})
    return tasks
