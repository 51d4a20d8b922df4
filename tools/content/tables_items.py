"""The tables of what the player owns and buys: skills and the characters' skill slots, weapons and
their parts, shop items, shops, place names, the store's page and box pages, weapon upgrades, dungeon
gear, the store catalogue and the national-day event. Used by gen_tables.py."""

CHARACTERS = ["hap", "tor", "sil", "ruk", "mio"]
ATTRIBUTES = {0: "fire", 1: "thunder", 2: "ice", 3: "plain", 4: "plain", 6: "plain"}
# Shops stand on places with no story and no boss.
SHOP_LOCATIONS = [6, 23, 39, 52, 70]

# Per character, in skill-id order: (name, attribute = the damage kind it deals, mark, group, stars,
# range). Ids are positions: hap 0-7, tor 8-19, sil 20-31, ruk 32-45, mio 46-59. Groups: one equipped
# skill each; group 0 serves ordinary matches, group 1 the any-colour piece, tor's group 2 the shield.
SKILLS = {
    "hap": [("Flame Slash", 0, 1, 0, 1, False), ("Spark Slash", 1, 1, 0, 1, False),
            ("Frost Slash", 2, 1, 0, 1, False), ("Blazing Edge", 0, 1, 0, 2, False),
            ("Thunder Edge", 1, 1, 0, 2, False), ("Frost Edge", 2, 1, 1, 2, True),
            ("Dragon Flame", 0, 1, 1, 3, True), ("Storm Blade", 1, 1, 1, 3, True)],
    "tor": [("Iron Wall", 3, 3, 2, 1, False), ("Shield Bash", 3, 1, 0, 1, False),
            ("Frost Bash", 2, 1, 0, 1, False), ("Fire Bash", 0, 1, 0, 2, False),
            ("Stone Wall", 3, 3, 2, 2, False), ("Thunder Bash", 1, 1, 0, 2, False),
            ("Guardian Oath", 3, 6, 2, 2, False), ("Hammer Quake", 3, 1, 1, 1, True),
            ("Glacier Fall", 2, 1, 1, 2, True), ("Fortress", 3, 6, 2, 3, False),
            ("Magma Quake", 0, 1, 1, 3, True), ("Sky Wall", 3, 3, 2, 3, False)],
    "sil": [("Fire Dart", 0, 1, 0, 1, False), ("Spark Dart", 1, 1, 0, 1, False),
            ("Ice Dart", 2, 1, 0, 1, False), ("Shrink Dart", 4, 4, 0, 1, False),
            ("Twin Fire Darts", 0, 1, 0, 2, False), ("Twin Ice Darts", 2, 1, 0, 2, False),
            ("Tiny Curse", 4, 5, 1, 2, True), ("Thunder Rain", 1, 1, 1, 2, True),
            ("Ice Storm", 2, 1, 1, 3, True), ("Lightning Dance", 1, 1, 1, 1, True),
            ("Shrink Storm", 4, 4, 1, 3, True), ("Blazing Burst", 0, 1, 1, 3, True)],
    "ruk": [("Mend", 3, 2, 0, 1, False), ("Soothe", 3, 7, 0, 1, False), ("Refresh", 3, 8, 0, 1, False),
            ("Healing Rain", 3, 2, 0, 2, False), ("Purify", 3, 7, 0, 2, False),
            ("Empower", 3, 8, 0, 2, False), ("Sacred Light", 3, 10, 1, 3, False),
            ("Renewal", 3, 10, 1, 2, False), ("Cleanse", 3, 7, 1, 2, False),
            ("Grand Blessing", 3, 2, 1, -1, False), ("Vigour", 3, 8, 1, 3, False),
            ("Life Bloom", 3, 2, 1, 1, False), ("Rebirth", 3, 9, 1, 3, False),
            ("Holy Spring", 3, 10, 0, 3, False)],
    "mio": [("Drain Touch", 3, 11, 0, 1, False), ("Numbing Spark", 6, 12, 0, 1, False),
            ("Fire Drain", 0, 11, 0, 1, False), ("Ice Drain", 2, 11, 0, 2, False),
            ("War Cry", 3, 13, 0, 2, False), ("Deep Sleep", 6, 12, 0, 2, True),
            ("Thunder Drain", 1, 11, 0, 2, False), ("Withering", 0, 13, 0, 3, False),
            ("Shield Breaker", 3, 14, 1, 1, False), ("Soul Feast", 3, 11, 1, 3, False),
            ("Mass Sleep", 6, 12, 1, 3, True), ("Iron Breaker", 3, 14, 1, 2, False),
            ("Frenzy", 1, 13, 1, 3, False), ("Void Devour", 2, 11, 1, 3, False)],
}
# Later skills that share a slot with an earlier one of the same group: the better of the two.
SHARED_SLOTS = {("ruk", 12): 7, ("ruk", 13): 1, ("mio", 12): 8, ("mio", 13): 9}

# The two numbers triples by mark: what the character's plan reads from them (see the descriptions).
VALUES = {
    1: ([1, 1.5, 1], [1, 2.5, 2]),     # damage factor, then the rounds of the state it lays
    3: ([2, 1, 0.5], [3, 2, 1]),       # shield, rounds of shield per round, shield per round
    6: ([2, 0, 2], [3, 0, 3]),         # guard amount and rounds
    4: ([1, 0.5, 0], [2, 0.7, 0]),     # shrink rounds and strength
    5: ([1, 0, 0], [2, 0, 0]),
    2: ([1.5, 1, 0.5], [2.5, 2, 1]),   # heal, rounds of healing, heal per round
    7: ([1.5, 0, 0], [2.5, 0, 0]),
    8: ([1.5, 0, 0], [2.5, 0, 0]),
    9: ([1, 0, 0], [1, 0, 0]),
    10: ([1, 0, 0], [1, 0, 0]),
    11: ([1, 1.5, 0], [1, 2.5, 0]),    # drain factor
    12: ([0, 1, 0], [0, 2, 0]),        # rounds of hold
    13: ([1.2, 0.3, 2], [2, 0.5, 3]),  # strike, attack buff, rounds of the buff
    14: ([0, 1.5, 0], [0, 2.5, 0]),    # shield turned into damage
}
# The character's movement of a skill, by mark: one whose end ends the character's hit (Tor's "def" only
# guards against a blow, and a skill played with it would never end).
ROLE_ACTS = {"hap": {1: "attack02"}, "tor": {1: "attack04", 3: "attack02", 6: "attack08"}, "sil": {},
             "ruk": {2: "attack02", 7: "attack03", 8: "attack04"}, "mio": {}}
DEFAULT_ROLE_ACT = {"hap": "attack02", "tor": "attack04", "sil": "attack01", "ruk": "attack03",
                    "mio": "attack03"}
# Buff movements of the shared buff armature, by mark; damage skills have none.
BUFF_ACTS = {2: "buff_7", 7: "buff_7", 8: "buff_7", 9: "buff_10", 10: "buff_10", 3: "buff_6", 6: "buff_10",
             13: "buff_12"}
DAMAGE_MARKS = (1, 4, 5, 11, 12, 14)

DESCRIPTIONS = {
    1: "Strikes with {attr} force.", 3: "Raises the party's shield, and more each round.",
    6: "Guards the whole party for a few rounds.", 4: "Shrinks the foe for a few rounds.",
    5: "Shrinks the foe a little.", 2: "Heals the party, and a little more each round.",
    7: "Heals the party and clears the board around it.", 8: "Heals the party and empowers the board.",
    9: "Heals the party and keeps a second chance for it.", 10: "Heals the whole party at once.",
    11: "Drains the foe's life to heal.", 12: "Numbs the foe so it cannot act.",
    13: "Strikes and raises the party's attack.", 14: "Turns the party's shield into one blow.",
}


def skills():
    table, role_skills = {}, {}
    skill_id = 0
    for role, name in enumerate(CHARACTERS):
        for index, (title, attribute, mark, group, stars, ranged) in enumerate(SKILLS[name]):
            normal, enhance = VALUES[mark]
            tier = 3 if stars < 0 else stars
            effect = f"skill_{ATTRIBUTES[attribute]}_{tier}" if mark in DAMAGE_MARKS else ""
            if skill_id == 38:
                effect = "skill_38"  # its own effect, with a second hit movement
            crystals = stars == 3 or stars < 0
            table[f"skill_{skill_id}"] = {
                "id": skill_id, "name": title,
                "description": DESCRIPTIONS[mark].format(attr=ATTRIBUTES[attribute]),
                "attribute": attribute, "price_type": 2 if crystals else 0,
                "price": 20 * tier if crystals else 300 * tier + 20 * index,
                "icon": f"skill_icon_{skill_id}.png", "mark": mark, "starNum": stars,
                "range": ranged, "move": name in ("hap", "tor") and mark == 1,
                "role_act": ROLE_ACTS[name].get(mark, DEFAULT_ROLE_ACT[name]),
                "skill_act": effect, "buff_act": BUFF_ACTS.get(mark, ""),
                "normalVal": normal, "enhanceVal": enhance,
            }
            slot = SHARED_SLOTS.get((name, index), index)
            role_skills[f"skill_{skill_id}"] = {"roleid": role, "skills": [skill_id, slot, group]}
            skill_id += 1
    return table, role_skills


WEAPON_TIERS = ["Wooden", "Iron", "Steel", "Silver", "Golden", "Crystal", "Rune", "Storm", "Star", "Dragon"]
WEAPON_KINDS = ["Sword", "Hammer", "Darts", "Staff", "Orb"]
BASE_ATTACK = [8, 5, 9, 4, 10]


def weapon_name(role, n):
    return f"{WEAPON_TIERS[n]} {WEAPON_KINDS[role]}"


def equips():
    """The 50 weapons (500 + 10 x character + n), then their 50 parts (1500 + weapon position)."""
    table = {}
    for w in range(50):
        role, n = divmod(w, 10)
        tor, ruk = role == 1, role == 3
        table[f"equip_{w}"] = {
            "id": 500 + w, "limit": 5 * n, "name": weapon_name(role, n),
            "description": f"{CHARACTERS[role].capitalize()}'s weapon. ",
            "price_type": 2 if n >= 5 else 0, "price": 30 * (n - 4) if n >= 5 else 400 * (n + 1) ** 2,
            "roleid": role,
            "attrib": [BASE_ATTACK[role] * (n + 1), n // 2 + (n if tor else 0), (2 + 2 * n) if tor else n // 3,
                       (3 + 3 * n) if ruk else n // 3],
            "lvaddmin": [1 + n // 3, 0, 1 if tor else 0, 1 if ruk else 0],
            "lvaddmax": [2 + n // 2, 1, 2 if tor else 0, 2 if ruk else 0],
            "picname": f"weapon_icon_{500 + w}.png",
        }
    for w in range(50):
        role, n = divmod(w, 10)
        table[f"equip_{50 + w}"] = {
            "id": 1500 + w, "limit": 0, "name": f"{weapon_name(role, n)} Part",
            "description": f"Upgrades the {weapon_name(role, n)}. ", "price_type": 0,
            "price": 50 * (n + 1), "roleid": role, "attrib": [0, 0, 0, 0], "lvaddmin": [0, 0, 0, 0],
            "lvaddmax": [0, 0, 0, 0], "picname": f"part_icon_{1500 + w}.png",
        }
    return table


# (name, description, typeid = the quick-use effect, typeVal, price, price type)
SHOP_ITEMS = [
    ("Small Potion", "Restores 50 health.", 0, 50, 60, 0),
    ("Shield Charm", "Adds 40 shield.", 1, 40, 60, 0),
    ("Potion", "Restores 150 health.", 0, 150, 150, 0),
    ("Pebble Hammer", "Breaks three weak special elements.", 3, 3, 120, 0),
    ("Elixir", "Restores 100 health and adds 100 shield.", 2, 100, 250, 0),
    ("Shield Totem", "Adds 120 shield.", 1, 120, 180, 0),
    ("Iron Hammer", "Breaks three special elements.", 4, 3, 220, 0),
    ("Giant Hammer", "Breaks three hard special elements.", 5, 3, 320, 0),
    ("Rainbow Gem", "Turns one icon into the any-colour piece.", 6, 1, 5, 2),
    ("Lucky Scroll", "Doubles the experience of later kills.", 7, 1, 8, 2),
    ("Great Potion", "Restores 400 health.", 0, 400, 400, 0),
    ("Great Elixir", "Restores 300 health and adds 300 shield.", 2, 300, 10, 2),
    ("Guard Plate", "Adds 300 shield.", 1, 300, 350, 0),
    ("Quake Hammer", "Breaks five special elements.", 4, 5, 6, 2),
    ("Wish Coin", "Turns one icon into the any-colour piece.", 6, 1, 300, 0),
    ("Study Scroll", "Doubles the experience of later kills.", 7, 1, 500, 0),
    ("Colour Stone", "A stone of many colours that opens the new world.", 8, 0, 0, 0),
]


def shop_items():
    return {f"item_{i}": {"id": 1000 + i, "name": n, "description": d, "typeid": t, "typeVal": v, "price": p,
                          "price_type": pt, "pic_name": f"item_icon_{1000 + i}.png"}
            for i, (n, d, t, v, p, pt) in enumerate(SHOP_ITEMS)}


def shops(skill_table):
    medical = [[1000, 1001, 1003], [1000, 1001, 1002, 1003], [1002, 1004, 1005, 1006],
               [1004, 1005, 1007, 1010], [1010, 1011, 1012, 1013]]
    table = {}
    for p, location in enumerate(SHOP_LOCATIONS):
        stars = 1 + p * 3 // 5
        kill = [s["id"] for s in skill_table.values() if s["starNum"] == stars and s["id"] % 2 == p % 2]
        table[f"shop_{p}"] = {"location": location, "kill": kill,
                              "equip": [500 + 10 * r + n for r in range(5) for n in (2 * p, 2 * p + 1)],
                              "medical": medical[p]}
    return table


def stage_names(stage_table):
    """A name for every place that is no shop, so that tapping any point opens its dialog."""
    named = [s for s in stage_table[:81] if s["id"] not in SHOP_LOCATIONS]
    return {f"item_{k}": {"id": s["id"], "name": s["stageName"][0]} for k, s in enumerate(named)}


def store_page():
    """Goods of the store's hot page: shop items and stamina."""
    records = []
    for i in range(16):
        name, _, _, _, price, price_type = SHOP_ITEMS[i]
        count = 3 if price_type == 0 and price <= 150 else 1
        records.append({"itemid": 1000 + i, "num": count, "price": price * count if price_type == 0 else price + 2,
                        "type": price_type, "des": f"{count} x {name}"})
    records.append({"itemid": -102, "num": 5, "price": 5, "type": 2, "des": "5 spirit essence"})
    records.append({"itemid": -102, "num": 10, "price": 9, "type": 2, "des": "10 spirit essence"})
    return [dict(id=k, **r) for k, r in enumerate(records)]


def store_boxes(page):
    """Eight progress bands, nine cells each, of 1-based store page records. Cells 1 to 6 are dealt
    weapons of the owned ones; their lists only need to be drawable."""
    count = len(page)
    bands = []
    for band in range(8):
        cheap = [1 + (band + k) % 8 for k in range(4)]
        better = [1 + 8 + (band + k) % 8 for k in range(2 + band // 3)]
        stamina = [count - 1, count]
        cells = [cheap] + [[1 + band % count]] * 6 + [stamina + cheap[:1], better]
        bands.append([[{"itemid": i} for i in cell] for cell in cells])
    return bands


def weapon_upgrades():
    """Rows [grade, level, gold, parts, success rate]; row k of a grade is the step from level k."""
    rows = []
    for grade in range(6):
        for level in range(10):
            rate = round(max(0.3, 1 - 0.07 * level - 0.03 * grade), 2)
            rows.append([grade, level, 200 * (grade + 1) * (level + 1), (grade + 1) * (2 + level), rate])
    return rows


def dungeon_gear():
    """Per weapon (position = id - 500): the store sells a bundle of its parts."""
    gear = []
    for w in range(50):
        role, n = divmod(w, 10)
        crystals = n >= 5
        gear.append({"name": f"{weapon_name(role, n)} Parts", "equip_id": 1500 + w, "group": 3 + n // 3,
                     "price": 5 + n if crystals else 100 * (n + 1), "price_type": 2 if crystals else 0})
    return gear


def store_catalogue():
    """The store's own goods and packs. Paying in crystals (paytype 2) is the only charge a pack takes;
    the crystal packs stood for payments outside the game, which this build has none of."""
    goods = [
        ("item_good_storebox_0", 80, 2, "Bronze Chest", "A chest of parts and gold."),
        ("item_good_storebox_1", 160, 2, "Silver Chest", "A chest of parts, gold and skills."),
        ("item_good_storebox_2", 300, 2, "Golden Chest", "A chest of rare parts and skills."),
        # The refresh button already charges its own cost table.
        ("item_good_refresh_store", 0, 2, "Refresh", "New hot goods at once."),
        ("item_good_wpgift0", 60, 2, "Weapon Gift", "A fifth weapon for every character."),
        ("item_good_wpgift1", 120, 2, "Great Weapon Gift", "An eighth weapon for every character."),
        ("item_good_daygift", 30, 2, "Daily Gift", "Wish coins, hammers and more."),
        ("item_good_player_4", 200, 2, "Mio", "Mio joins the party."),
        ("item_good_firstgift", 10, 2, "First Gift", "Elixirs, a skill and spirit essence."),
        ("item_good_reborn1", 2, 2, "Revive", "Back on your feet."),
        ("item_good_reborn2", 4, 2, "Revive", "Back on your feet."),
        ("item_good_reborn4", 6, 2, "Revive", "Back on your feet."),
    ]
    records = [{"itemid": i, "price": p, "paytype": t, "name": n, "des": d} for i, p, t, n, d in goods]
    for k, (price, gold) in enumerate([(10, 1000), (30, 3300), (60, 7000), (120, 15000)]):
        records.append({"itemid": f"item_good_newgoldpack_{k}", "price": price, "paytype": 2,
                        "name": f"{gold} Gold", "des": f"{gold} gold for {price} crystals.",
                        "get": [{"itemid": "itemid_good_gold", "getnum": gold}]})
    for k, (price, crystals) in enumerate([(6, 60), (30, 330), (68, 750), (128, 1500)]):
        records.append({"itemid": f"item_good_newcrystalpack_{k}", "price": price, "paytype": 1,
                        "name": f"{crystals} Crystals", "des": f"A pouch of {crystals} crystals.",
                        "get": [{"itemid": "itemid_good_crystal", "getnum": crystals}]})
    return records


def national_day():
    """The national-day event, on its 2016 server days (day 0 is 12 June 2016)."""
    return {
        "storekey": "guoqingactivity", "activityname": "Harvest Festival",
        "activitydes": "Seven days of festival tasks. Finish them for gifts, again each day.",
        "startday": "2016-10-1", "activitytype": "festival", "isRepeat": True, "longtime": 7,
        "activitys": [
            {"name": "Stage hunter", "des": "Win 5 stages today.", "key": "pass_guanqia", "num": 5,
             "reward": [-100, 1014], "rewardcount": [500, 2]},
            {"name": "Tower climber", "des": "Clear 20 floors of the endless tower today.", "key": "pass_ta",
             "num": 20, "reward": [-102, 1503], "rewardcount": [10, 10]},
            {"name": "Festival friend", "des": "Support the festival once.", "key": "payrmb_guoqing", "num": 1,
             "reward": [-101], "rewardcount": [20]},
            {"name": "Festival hero", "des": "Finish the other three tasks.", "key": "pass_mission", "num": 3,
             "reward": [10000, 1506], "rewardcount": [1, 10]},
        ],
    }
