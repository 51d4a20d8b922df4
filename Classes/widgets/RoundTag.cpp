/*
 * Shows a round count as a number over a badge picture. The type picks the badge, the digit font,
 * the number's offset and what happens when the count changes; the sub-kind picks the picture for
 * types 2 and 4. init builds both children and ends in setRound, which later calls use to write
 * the number and then swap the badge picture or pulse one of the children.
 */
#include "widgets/RoundTag.h"

#include <cstdio>
#include <new>

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Log.h"

using tessel::Sprite;
using tessel::Vec2;

namespace {

struct CharMap {
    const char* file;
    int itemWidth;
    int itemHeight;
};
// Both maps start at '.', the digits among their characters.
constexpr int kFirstChar = '.';
// Cells are counted from '.', code 46, so '0' (48) is the third cell and '9' (57) the twelfth.
constexpr CharMap kElementDigits = {"fonts/num_ele_round.png", 20, 20};
constexpr CharMap kMonsterDigits = {"fonts/num_monster_round.png", 18, 20};

struct SubKindFrame {
    int subType;
    const char* frame;
};
// There is no row for 3, so that sub-kind has no picture.
constexpr SubKindFrame kStateFrames[] = {{0, "tag_fire_0.png"},  {1, "tag_thunder.png"}, {2, "tag_ice.png"},
                                         {4, "tag_small_0.png"}, {5, "tag_confuse.png"}, {6, "tag_stay.png"}};
constexpr SubKindFrame kBuffFrames[] = {{0, "tag_hp.png"},
                                        {1, "tag_def_add.png"},
                                        {2, "tag_relive.png"},
                                        {3, "tag_def.png"},
                                        {4, "tag_att_buff.png"}};

// Matches the stored number instead of indexing, because a table may have gaps: state sub-kind 4
// is the fourth row, not the fifth. An unlisted number, such as -1, gives null.
template <size_t N> const char* frameOf(const SubKindFrame (&table)[N], int subType) {
    for (const SubKindFrame& row : table) {
        if (row.subType == subType) {
            return row.frame;
        }
    }
    return nullptr;
}

// The badge picture of a type, or null when it has none.
const char* badgeFrame(int type, int subType) {
    switch (type) {
    case 0:
        return "ele_round_bg.png";
    case 1:
        // Only a starting picture: setRound at the end of init replaces it with the one for the
        // real count.
        return RoundTag::countdownFrame(3);
    case 2:
        return frameOf(kStateFrames, subType);
    case 4:
        return frameOf(kBuffFrames, subType);
    default:
        return nullptr;
    }
}

constexpr float kPulseUpSeconds = 0.15f;
constexpr float kPulseDownSeconds = 0.18f;

// Grows to the given scale in 0.15 s and returns in 0.18 s, 0.33 s in all. The end scale is fixed
// at 1, so the node is taken to rest at that size.
void pulse(tessel::Node* node, float scale) {
    if (node != nullptr) {
        node->runAction(tessel::Sequence::create(tessel::ScaleTo::create(kPulseUpSeconds, scale),
                                                 tessel::ScaleTo::create(kPulseDownSeconds, 1.0f)));
    }
}

} // namespace

RoundTag* RoundTag::create(int type, int rounds) {
    // The -1 matches no table row, so types 2 and 4 made this way get an empty badge and a log
    // line.
    return createWithSubType(type, rounds, -1);
}

RoundTag* RoundTag::createWithSubType(int type, int rounds, int subType) {
    auto* tag = new (std::nothrow) RoundTag();
    if (tag == nullptr || !tag->init(type, rounds, subType)) {
        delete tag;
        return nullptr;
    }
    tag->autorelease();
    return tag;
}

RoundTag* RoundTag::createPlayerTag(int rounds, int subType) {
    return createWithSubType(4, rounds, subType);
}

const char* RoundTag::countdownFrame(int rounds) {
    // Zero and negative counts share the picture of the last round; 3 and above share
    // tag_round_2.png.
    if (rounds <= 1) {
        return "tag_round_0.png";
    }
    return rounds == 2 ? "tag_round_1.png" : "tag_round_2.png";
}

bool RoundTag::init(int type, int rounds, int subType) {
    if (!Node::init()) {
        return false;
    }
    _type = type;
    _rounds = rounds;
    _subType = subType;

    const char* frame = badgeFrame(type, subType);
    if (frame == nullptr) {
        tessel::log("roundtag: type %d with sub-kind %d has no badge picture", type, subType);
    }
    _badge = frame != nullptr ? Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (_badge == nullptr) {
        // An empty sprite takes the place of a missing picture, so the tag is still made and shows
        // its number.
        _badge = Sprite::createEmpty();
    }
    const CharMap& digits = type == 0 ? kElementDigits : kMonsterDigits;
    _number = tessel::Label::createWithCharMap(digits.file, digits.itemWidth, digits.itemHeight, kFirstChar);
    if (_number == nullptr) {
        tessel::log("roundtag: char map '%s' could not be loaded; the count is not shown", digits.file);
    }

    if (_badge != nullptr) {
        addChild(_badge);
    }
    if (_number != nullptr) {
        // The offset moves the number right and down from the badge's centre for types 2 and 4;
        // other types keep it centred.
        _number->setPositionVec(type == 2 ? Vec2(15, -15) : type == 4 ? Vec2(10, -10) : Vec2(0, 0));
        addChild(_number);
    }
    // Must follow the set-up above, since it uses _type, _badge and _number. It also means that a
    // new tag of type 0, 2, 3 or 4 pulses once when made.
    setRound(rounds);
    return true;
}

bool RoundTag::setRound(int rounds) {
    _rounds = rounds;
    if (_number != nullptr) {
        // The longest int, -2147483648, takes 11 characters and the terminator, so 16 are enough.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", rounds);
        _number->setString(text);
    }
    switch (_type) {
    case 1:
        if (_badge != nullptr) {
            // Type 1 shows the change by its picture instead of a pulse: going from 3 to 2 swaps
            // tag_round_2.png for tag_round_1.png.
            _badge->setSpriteFrame(countdownFrame(rounds));
        }
        break;
    case 4:
        pulse(_badge, 1.6f);
        break;
    case 0:
    case 2:
    case 3:
        pulse(_number, 1.8f);
        break;
    default:
        break;
    }
    // True only at exactly 0, which tells the caller the count has run out; a negative count gives
    // false.
    return rounds == 0;
}
