"""Makes the 31 story scripts ("story/story%d.json") from the scenes written below. Run by hand
(/usr/bin/python3 tools/content/gen_stories.py); the scripts under content/story are committed and may
then be edited as text.

A scene is a list of steps: ("say", who, text), ("group", [(who, text), ...]), ("select", [answer, ...],
[reply step per answer]) and ("reward", text, gold). Who: 0 Hap, 1 Tor, 2 Sil, 3 Ruk, 4 Mio, N the
narrator, or "boss"/"foe"/"chest" for a monster of the story's stage. Commands are numbered in order;
each runs the next, an answer runs its reply and then the step after the select, the last ends the part."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tables_battle  # noqa: E402

N = -1
HAP, TOR, SIL, RUK, MIO = range(5)
# Story k plays at position POSITIONS[k]; the boss stages are among them.
POSITIONS = [0, 2, 4, 7, 10, 13, 16, 19, 22, 25, 28, 30, 32, 35, 38, 41, 44, 46, 48, 51, 54, 56, 58, 61,
             64, 66, 68, 71, 74, 77, 80]

STORIES = [
    # 0: the tutorial fight on the beach
    {"start": [("say", N, "A storm threw the little boat onto a strange shore. The colours of the sky are fading."),
               ("say", HAP, "Everyone awake? Something is moving in the sand!"),
               ("say", TOR, "Stay behind my shield. Match the icons of your colour to strike!")],
     "end": [("say", SIL, "It was only a slime. But it was grey... slimes are never grey."),
             ("reward", "You find a pouch of coins in the wreck.", 50)]},
    # 1
    {"start": [("say", RUK, "The grass here has lost its green. I have never seen a meadow like this."),
               ("select", ["Look around", "Keep walking"],
                [("say", SIL, "Footprints... big ones, heading east."),
                 ("say", HAP, "Standing still won't bring the colours back.")])],
     "end": [("say", TOR, "East, then. Along the coast.")]},
    # 2
    {"start": [("group", [(HAP, "Monsters again!"), (TOR, "They are coming from the woods.")])],
     "end": [("say", N, "The party reaches the edge of the Whisper Woods.")]},
    # 3
    {"start": [("say", "chest", "Clack! Clack!"),
               ("say", SIL, "That chest just snapped at me."),
               ("say", RUK, "Break its lock with a key and it will show its teeth.")],
     "end": [("reward", "The mimic drops what it was hiding.", 120)]},
    # 4: first boss
    {"start": [("say", TOR, "The path ends at a cave. Something huge breathes inside.")],
     "boss": [("say", "boss", "Who walks into my coast? The grey one promised me every colour."),
              ("say", HAP, "The grey one? Tell us who that is!"),
              ("say", "boss", "Beat me first, little ones.")],
     "end": [("say", "boss", "The Grey Lord... at the Dragon Spire... ugh."),
             ("say", SIL, "The Dragon Spire. The far end of the islands."),
             ("reward", "The guardian's hoard is yours.", 300)]},
    # 5
    {"start": [("say", RUK, "The trees whisper. They say the grey came from the north."),
               ("say", HAP, "Trees talk?"), ("say", RUK, "If you listen. You never listen.")],
     "end": [("say", N, "Deeper in the woods the light turns dim.")]},
    # 6
    {"start": [("select", ["Take the dark path", "Take the river path"],
                [("say", SIL, "Dark path it is. Watch your step."),
                 ("say", TOR, "The river is slower, but safer.")]),
               ("say", N, "Both paths meet at a clearing full of shadows.")],
     "end": [("say", HAP, "Nothing a good sword can't fix.")]},
    # 7: boss
    {"start": [("say", SIL, "The old trees are walking. That is not a good sign.")],
     "boss": [("say", "boss", "Leave the woods. The grey pays better than the sun."),
              ("group", [(TOR, "Shields up!"), (RUK, "I'll keep you standing.")])],
     "end": [("say", RUK, "The woods are breathing again. Can you hear it?"),
             ("reward", "A woodcutter thanks you with gold.", 400)]},
    # 8
    {"start": [("say", N, "The Amber Hills glow like honey, but the honey is turning to ash.")],
     "end": [("say", TOR, "My hammer needs a better head. These hills hold good iron.")]},
    # 9
    {"start": [("say", HAP, "A merchant said the furnace up the hill can temper weapons."),
               ("say", SIL, "Then let's win some parts and melt them in.")],
     "end": [("reward", "You find spare parts among the rocks.", 200)]},
    # 10
    {"start": [("say", "foe", "Grrr... the grey one wants your colours!"),
               ("say", TOR, "It speaks! Less talking, more fighting.")],
     "end": [("say", SIL, "They all serve the same master.")]},
    # 11
    {"start": [("group", [(N, "Night falls on the hills."), (RUK, "Rest a while. I'll keep watch.")]),
               ("select", ["Rest", "March on"],
                [("say", HAP, "Just a short nap..."), ("say", TOR, "No rest until the colours are back.")])],
     "end": [("say", N, "At dawn a golden peak rises ahead.")]},
    # 12: boss
    {"start": [("say", HAP, "The hill's guardian sits on the peak.")],
     "boss": [("say", "boss", "Amber for me, ash for you!"),
              ("say", SIL, "That doesn't even rhyme properly.")],
     "end": [("say", "boss", "The marsh... the Grey Lord's road goes through the marsh..."),
             ("reward", "The peak's treasure is yours.", 500)]},
    # 13
    {"start": [("say", RUK, "The Sunken Marsh. Mind the mud and the snakes."),
               ("say", TOR, "Snakes. Why is it always snakes?")],
     "end": [("say", N, "The water is black, and something glides beneath it.")]},
    # 14
    {"start": [("select", ["Wade through", "Build a raft"],
                [("say", TOR, "I'll carry the lighter ones."), ("say", SIL, "Give me a moment and some logs.")])],
     "end": [("reward", "Someone lost a purse in the reeds.", 250)]},
    # 15: boss
    {"start": [("say", SIL, "The marsh grows quiet. Too quiet.")],
     "boss": [("say", "boss", "You smell of colour. Delicious."),
              ("group", [(HAP, "Then choke on it!"), (RUK, "Careful, it spits ice.")])],
     "end": [("say", RUK, "The marsh flowers open again."), ("reward", "The marsh keeper's hoard.", 600)]},
    # 16
    {"start": [("say", N, "Heat rises from the Ember Canyon. The rocks glow red.")],
     "end": [("say", HAP, "At least fire monsters still have colour.")]},
    # 17
    {"start": [("say", TOR, "A stranger waves from a ledge."),
               ("say", N, "She wears a cloak of violet and carries a glowing orb."),
               ("say", HAP, "Friend or foe?")],
     "end": [("say", N, "The stranger vanishes before you can reach her.")]},
    # 18: boss
    {"start": [("say", SIL, "The canyon's heart is burning.")],
     "boss": [("say", "boss", "The Grey Lord gave me the fire of a thousand sunsets!"),
              ("say", TOR, "Then we'll give it back to the sky.")],
     "end": [("say", N, "The violet stranger steps out of the smoke."),
             ("say", MIO, "Not bad. I am Mio. The Grey Lord took my colours too."),
             ("reward", "Mio shares her findings.", 700)]},
    # 19
    {"start": [("say", MIO, "If you want my help, you will have to earn it. Or buy my time."),
               ("say", HAP, "Buy? You are worse than the merchants.")],
     "end": [("say", MIO, "The Frost Peaks are next. Dress warmly.")]},
    # 20
    {"start": [("say", N, "Snow falls grey on the Frost Peaks."),
               ("say", RUK, "My fingers are freezing. Let's be quick.")],
     "end": [("reward", "A frozen chest cracks open.", 300)]},
    # 21
    {"start": [("select", ["Climb the ice wall", "Search for a cave"],
                [("say", TOR, "Hold on to my shield!"), ("say", SIL, "A cave! And it's warm inside.")]),
               ("say", "foe", "Intruders in the peaks!")],
     "end": [("say", MIO, "They guard something up there.")]},
    # 22: boss
    {"start": [("say", HAP, "The summit is wrapped in a blizzard.")],
     "boss": [("say", "boss", "Cold keeps colours still. Cold keeps them mine."),
              ("say", MIO, "Then we will melt you.")],
     "end": [("say", N, "The blizzard stops. For a moment the snow is white again."),
             ("reward", "The frost guardian's treasure.", 800)]},
    # 23: boss
    {"start": [("say", TOR, "Another guardian on the same range? The Grey Lord is nervous.")],
     "boss": [("say", "boss", "You will not pass the second peak."),
              ("group", [(SIL, "We passed the first."), (RUK, "And we have a healer.")])],
     "end": [("reward", "Ice crystals worth a fortune.", 850)]},
    # 24: boss
    {"start": [("say", N, "The Storm Plateau. Lightning draws grey lines across the sky.")],
     "boss": [("say", "boss", "Thunder answers only to the Grey Lord!"),
              ("say", HAP, "Let's see if it answers to my sword.")],
     "end": [("say", SIL, "The storm is calming down."), ("reward", "The storm guardian's hoard.", 900)]},
    # 25
    {"start": [("say", MIO, "I can feel the colour stones ahead. They sing when they are close."),
               ("say", RUK, "I hear nothing."), ("say", MIO, "You never listen.")],
     "end": [("say", N, "A glowing stone lies in the grass.")]},
    # 26: boss
    {"start": [("say", TOR, "The plateau's edge. The guardian is waiting.")],
     "boss": [("say", "boss", "The stones are not for you!")],
     "end": [("say", MIO, "A colour stone! Keep it safe; the new world will need it."),
             ("reward", "The plateau guardian's treasure.", 950)]},
    # 27
    {"start": [("say", N, "Shadow Vale. Even the shadows are grey here."),
               ("select", ["Light a torch", "Move in the dark"],
                [("say", HAP, "Better to see what bites us."), ("say", SIL, "Quiet now. Follow me.")])],
     "end": [("say", RUK, "The Spire is in sight.")]},
    # 28
    {"start": [("group", [(MIO, "The Grey Lord's servants gather."), (TOR, "Let them come.")])],
     "end": [("reward", "The vale's lost gold.", 500)]},
    # 29: boss
    {"start": [("say", SIL, "The gate of the Spire. One guardian left before the top.")],
     "boss": [("say", "boss", "No one reaches my master."),
              ("say", RUK, "Everyone says that.")],
     "end": [("say", N, "The gate creaks open."), ("reward", "The gatekeeper's treasure.", 1000)]},
    # 30: the last boss
    {"start": [("say", N, "At the top of the Dragon Spire a great grey dragon coils around the colour stones."),
               ("group", [(HAP, "This is it."), (TOR, "Together."), (MIO, "For every colour.")])],
     "boss": [("say", "boss", "Colour is noise. Grey is peace. Kneel."),
              ("select", ["Never!", "Give them back!"],
               [("say", HAP, "Never!"), ("say", SIL, "Give the world its colours back!")])],
     "end": [("say", N, "The dragon falls. Colour rushes out of the stones and across the islands."),
             ("say", RUK, "Look... the sea is blue again."),
             ("say", MIO, "Beyond the sea lies a new world. Shall we?"),
             ("reward", "The dragon's hoard.", 2000)]},
]


def _who(who, position):
    group = tables_battle.tier_monsters(tables_battle.tier_of(position))
    if who == "boss":
        return group["boss"]
    if who == "foe":
        return group["normals"][0]
    if who == "chest":
        return group["box"]
    return who


def _part(steps, position):
    """Numbered commands: each runs the next, answers run their replies and then the step after."""
    commands = []
    for s, step in enumerate(steps):
        last = s == len(steps) - 1
        kind = step[0]
        base = len(commands)
        if kind == "select":
            _, answers, replies = step
            after = -1 if last else base + 1 + len(replies)
            commands.append({"action": "select", "id": base, "config": list(answers),
                             "selectnext": [base + 1 + r for r in range(len(replies))]})
            for r, (_, who, text) in enumerate(replies):
                commands.append({"action": "say", "id": base + 1 + r, "next": after, "config": text,
                                 "target": _who(who, position)})
            continue
        follow = -1 if last else base + 1
        if kind == "say":
            commands.append({"action": "say", "id": base, "next": follow, "config": step[2],
                             "target": _who(step[1], position)})
        elif kind == "group":
            commands.append({"action": "commands", "id": base, "next": follow,
                             "config": [{"action": "say", "config": text, "target": _who(who, position)}
                                        for who, text in step[1]]})
        elif kind == "reward":
            commands.append({"action": "reward", "id": base, "next": follow, "config": step[1],
                             "rewarditem": [-100], "rewardnum": [step[2]]})
        else:
            raise ValueError(f"unknown step {kind}")
    return {f"command_{c['id']}": c for c in commands}


def story(index):
    scenes = STORIES[index]
    position = POSITIONS[index]
    if "boss" in scenes and position not in tables_battle.BOSS_STAGES:
        raise ValueError(f"story {index}: a boss part at {position}, which is no boss stage")
    return {"posid": position, "story_start": _part(scenes.get("start", []), position),
            "story_boss": _part(scenes.get("boss", []), position),
            "story_end": _part(scenes.get("end", []), position)}


def encode(script):
    """One command per line, parts in the order they play."""
    lines = ["{", f"\"posid\":{script['posid']},"]
    for p, part in enumerate(("story_start", "story_boss", "story_end")):
        commands = script[part]
        body = ",\n".join(f"  {json.dumps(k)}:{json.dumps(v, ensure_ascii=False, separators=(',', ':'))}"
                          for k, v in commands.items())
        lines.append(f"\"{part}\":{{" + ("\n" + body + "\n" if body else "") + "}" + ("," if p < 2 else ""))
    return "\n".join(lines) + "\n}\n"


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content", "story")
    if len(STORIES) != len(POSITIONS):
        raise ValueError("one position per story")
    os.makedirs(folder, exist_ok=True)
    for index in range(len(STORIES)):
        with open(os.path.join(folder, f"story{index}.json"), "w", encoding="utf-8") as f:
            f.write(encode(story(index)))


if __name__ == "__main__":
    main(sys.argv)
