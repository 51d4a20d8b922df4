// The layout schema against the readers' defaults: the builder leaves out every scalar equal to the
// schema's default, so each default read from an empty table must be the one the readers take for an
// absent field, and each field must sit at the index the files use.
#include <gtest/gtest.h>

#include <flatbuffers/flatbuffers.h>

#include "editor-support/mosaic/lyt_generated.h"

namespace {

using namespace mosaic::lyt;

// A buffer holding one table with no fields at all.
class EmptyTable {
public:
    // Builds the smallest finished buffer: a root table whose vtable holds only its two header
    // entries, four bytes in all. An accessor first compares its field's vtable offset with the
    // vtable size; the lowest field offset is 4, so each field counts as absent and the accessor
    // falls back to the schema's default.
    EmptyTable() {
        const auto start = _builder.StartTable();
        // EndTable returns a bare offset, which is wrapped as Offset<void> because the table
        // belongs to no particular type. Finish has to run before the buffer pointer is read,
        // since the builder asserts on access to an unfinished buffer. No file identifier is
        // passed, so none is written.
        _builder.Finish(flatbuffers::Offset<void>(_builder.EndTable(start)));
    }
    // Reinterprets the same bytes as a T without any check. This works for whichever table type is
    // asked for, because a table with no fields looks the same for all of them. The pointer leads
    // into the builder's memory, so it must not outlive this object.
    template <class T> const T* as() const { return flatbuffers::GetRoot<T>(_builder.GetBufferPointer()); }
    // Runs T's generated verification over the same bytes that as() reads. The two can disagree:
    // reading an absent required field still returns a value or null, while verification fails on
    // it.
    template <class T> bool verifiesAs() const {
        // The verifier keeps running counts of nesting depth and tables visited, so each call
        // starts with a fresh one. The size bounds each offset it follows.
        flatbuffers::Verifier verifier(_builder.GetBufferPointer(), _builder.GetSize());
        // A null identifier skips the identifier check, matching the constructor, which stores
        // none. Passing one here would make every table type fail, whatever its fields.
        return verifier.VerifyBuffer<T>(nullptr);
    }

private:
    // Owns the bytes behind the pointers handed out by as(). Nothing is written after the
    // constructor, so one const instance can serve any number of rows and table types.
    flatbuffers::FlatBufferBuilder _builder;
};

// Turns a generated VT_ constant, a byte offset into the vtable, into the field's position in the
// schema. The first two 16-bit entries hold the vtable size and the table size, so field 0 sits at
// offset 4 and each later field 2 bytes further. An offset of 14 gives (14 - 4) / 2 = 5, the index
// expected for NodeOptions.alpha.
constexpr int fieldIndex(flatbuffers::voffset_t vtableOffset) {
    return (vtableOffset - 4) / 2;
}

// One scalar field with what the generated header says about it (index, readEmpty) beside what the
// test demands (expectedIndex, expected).
struct DefaultRow {
    const char* field;
    // Computed from the generated constant, so it moves when the schema does; expectedIndex is a
    // literal and stays put.
    int index;
    int expectedIndex;
    // A plain function pointer, so rows for different table types fit in one array; the table type
    // is hidden inside the lambda. Integers, bools and floats all come back as double, which holds
    // 32-bit integers and floats exactly.
    double (*readEmpty)(const EmptyTable&);
    double expected;
};

// Builds a row from a table and its accessor. The VT_ name is a separate argument because the
// preprocessor cannot derive VT_ALPHA from alpha. The lambda must stay without captures, or it
// would no longer convert to the function pointer in DefaultRow. The stringized parts join into
// one label such as "NodeOptions.alpha".
#define TS_DEFAULT_ROW(Table, accessor, VT, expectedIndex, expected)                                         \
    DefaultRow {                                                                                             \
#Table "." #accessor, fieldIndex(Table::VT), expectedIndex,                                          \
            [](const EmptyTable& t) { return double(t.as<Table>()->accessor()); }, expected                  \
    }

// Each row gives table, accessor, vtable constant, expected index and expected default. The loop
// below sees only what is listed, so a scalar added to the schema is covered once it has a row
// here.
const DefaultRow kDefaultRows[] = {
    // Common node options: visible and opaque unless stored otherwise.
    TS_DEFAULT_ROW(NodeOptions, actionTag, VT_ACTIONTAG, 1, 0),
    TS_DEFAULT_ROW(NodeOptions, zOrder, VT_ZORDER, 3, 0),
    TS_DEFAULT_ROW(NodeOptions, visible, VT_VISIBLE, 4, 1),
    TS_DEFAULT_ROW(NodeOptions, alpha, VT_ALPHA, 5, 255),
    TS_DEFAULT_ROW(NodeOptions, tag, VT_TAG, 6, 0),
    TS_DEFAULT_ROW(NodeOptions, flipX, VT_FLIPX, 12, 0),
    TS_DEFAULT_ROW(NodeOptions, flipY, VT_FLIPY, 13, 0),
    TS_DEFAULT_ROW(NodeOptions, ignoreSize, VT_IGNORESIZE, 14, 0),
    TS_DEFAULT_ROW(NodeOptions, touchEnabled, VT_TOUCHENABLED, 15, 0),
    TS_DEFAULT_ROW(LayoutComponentOptions, positionPercentX, VT_POSITIONPERCENTX, 2, 0),
    TS_DEFAULT_ROW(LayoutComponentOptions, stretchHeightEnabled, VT_STRETCHHEIGHTENABLED, 9, 0),
    TS_DEFAULT_ROW(LayoutComponentOptions, bottomMargin, VT_BOTTOMMARGIN, 15, 0),
    TS_DEFAULT_ROW(ResourceReference, resourceType, VT_RESOURCETYPE, 2, 0),
    // Node readers.
    TS_DEFAULT_ROW(ProjectNodeOptions, innerActionSpeed, VT_INNERACTIONSPEED, 2, 0.0),
    TS_DEFAULT_ROW(ArmatureFileReference, type, VT_TYPE, 0, 0),
    TS_DEFAULT_ROW(ArmatureNodeOptions, isLoop, VT_ISLOOP, 2, 1),
    TS_DEFAULT_ROW(ArmatureNodeOptions, isAutoPlay, VT_ISAUTOPLAY, 3, 1),
    TS_DEFAULT_ROW(BoneNodeOptions, length, VT_LENGTH, 1, 0.0),
    TS_DEFAULT_ROW(AudioComponentOptions, enabled, VT_ENABLED, 2, 0),
    TS_DEFAULT_ROW(AudioComponentOptions, loop, VT_LOOP, 3, 0),
    TS_DEFAULT_ROW(AudioComponentOptions, volume, VT_VOLUME, 4, 0),
    // Buttons: the title font size is 0 when absent, not the editor's 14.
    TS_DEFAULT_ROW(ButtonOptions, fontSize, VT_FONTSIZE, 7, 0),
    TS_DEFAULT_ROW(ButtonOptions, scale9Enable, VT_SCALE9ENABLE, 11, 0),
    TS_DEFAULT_ROW(ButtonOptions, displayState, VT_DISPLAYSTATE, 12, 1),
    TS_DEFAULT_ROW(ButtonOptions, outlineEnabled, VT_OUTLINEENABLED, 13, 0),
    TS_DEFAULT_ROW(ButtonOptions, outlineSize, VT_OUTLINESIZE, 15, 1),
    TS_DEFAULT_ROW(ButtonOptions, shadowEnabled, VT_SHADOWENABLED, 16, 0),
    TS_DEFAULT_ROW(ButtonOptions, shadowOffsetX, VT_SHADOWOFFSETX, 18, 2.0),
    TS_DEFAULT_ROW(ButtonOptions, shadowOffsetY, VT_SHADOWOFFSETY, 19, -2.0),
    TS_DEFAULT_ROW(ButtonOptions, shadowBlurRadius, VT_SHADOWBLURRADIUS, 20, 0),
    // A check box is checked unless the file says otherwise.
    TS_DEFAULT_ROW(CheckBoxOptions, selectedState, VT_SELECTEDSTATE, 6, 1),
    TS_DEFAULT_ROW(CheckBoxOptions, displayState, VT_DISPLAYSTATE, 7, 1),
    TS_DEFAULT_ROW(SliderOptions, percent, VT_PERCENT, 6, 50),
    TS_DEFAULT_ROW(SliderOptions, displayState, VT_DISPLAYSTATE, 7, 1),
    TS_DEFAULT_ROW(LoadingBarOptions, percent, VT_PERCENT, 2, 80),
    TS_DEFAULT_ROW(LoadingBarOptions, direction, VT_DIRECTION, 3, 0),
    TS_DEFAULT_ROW(ImageViewOptions, scale9Enable, VT_SCALE9ENABLE, 4, 0),
    // Texts: font size 0 when absent.
    TS_DEFAULT_ROW(TextOptions, fontSize, VT_FONTSIZE, 3, 0),
    TS_DEFAULT_ROW(TextOptions, areaWidth, VT_AREAWIDTH, 5, 0),
    TS_DEFAULT_ROW(TextOptions, hAlignment, VT_HALIGNMENT, 7, 0),
    TS_DEFAULT_ROW(TextOptions, vAlignment, VT_VALIGNMENT, 8, 0),
    TS_DEFAULT_ROW(TextOptions, isCustomSize, VT_ISCUSTOMSIZE, 10, 0),
    TS_DEFAULT_ROW(TextOptions, outlineSize, VT_OUTLINESIZE, 13, 1),
    TS_DEFAULT_ROW(TextOptions, shadowOffsetX, VT_SHADOWOFFSETX, 16, 2.0),
    TS_DEFAULT_ROW(TextOptions, shadowOffsetY, VT_SHADOWOFFSETY, 17, -2.0),
    TS_DEFAULT_ROW(TextOptions, shadowBlurRadius, VT_SHADOWBLURRADIUS, 18, 0),
    TS_DEFAULT_ROW(TextAtlasOptions, itemWidth, VT_ITEMWIDTH, 4, 0),
    TS_DEFAULT_ROW(TextAtlasOptions, itemHeight, VT_ITEMHEIGHT, 5, 0),
    TS_DEFAULT_ROW(TextFieldOptions, fontSize, VT_FONTSIZE, 3, 0),
    TS_DEFAULT_ROW(TextFieldOptions, passwordEnable, VT_PASSWORDENABLE, 6, 0),
    TS_DEFAULT_ROW(TextFieldOptions, maxLengthEnable, VT_MAXLENGTHENABLE, 8, 0),
    TS_DEFAULT_ROW(TextFieldOptions, maxLength, VT_MAXLENGTH, 9, 0),
    TS_DEFAULT_ROW(TextFieldOptions, isCustomSize, VT_ISCUSTOMSIZE, 12, 0),
    // Panels and their scrolling kin: a scroll view without a stored direction does not scroll.
    TS_DEFAULT_ROW(LayoutOptions, clipAble, VT_CLIPABLE, 2, 0),
    TS_DEFAULT_ROW(LayoutOptions, colorType, VT_COLORTYPE, 6, 0),
    TS_DEFAULT_ROW(LayoutOptions, bgColorOpacity, VT_BGCOLOROPACITY, 7, 255),
    TS_DEFAULT_ROW(LayoutOptions, backGroundScale9Enable, VT_BACKGROUNDSCALE9ENABLE, 11, 0),
    TS_DEFAULT_ROW(ScrollViewOptions, bgColorOpacity, VT_BGCOLOROPACITY, 7, 255),
    TS_DEFAULT_ROW(ScrollViewOptions, direction, VT_DIRECTION, 13, 0),
    TS_DEFAULT_ROW(ScrollViewOptions, bounceEnable, VT_BOUNCEENABLE, 14, 0),
    TS_DEFAULT_ROW(ListViewOptions, bgColorOpacity, VT_BGCOLOROPACITY, 7, 255),
    TS_DEFAULT_ROW(ListViewOptions, direction, VT_DIRECTION, 13, 0),
    TS_DEFAULT_ROW(ListViewOptions, itemMargin, VT_ITEMMARGIN, 15, 0),
    TS_DEFAULT_ROW(PageViewOptions, bgColorOpacity, VT_BGCOLOROPACITY, 7, 255),
    TS_DEFAULT_ROW(PageViewOptions, backGroundScale9Enable, VT_BACKGROUNDSCALE9ENABLE, 11, 0),
    // Timelines: a speed of 0 freezes them; an easing curve without a stored type is a custom curve.
    TS_DEFAULT_ROW(TimelineAction, duration, VT_DURATION, 0, 0),
    TS_DEFAULT_ROW(TimelineAction, speed, VT_SPEED, 1, 0.0),
    TS_DEFAULT_ROW(AnimationClipEntry, startIndex, VT_STARTINDEX, 1, 0),
    TS_DEFAULT_ROW(AnimationClipEntry, endIndex, VT_ENDINDEX, 2, 0),
    TS_DEFAULT_ROW(PropertyTimeline, actionTag, VT_ACTIONTAG, 1, 0),
    TS_DEFAULT_ROW(EasingCurve, type, VT_TYPE, 0, -1),
    TS_DEFAULT_ROW(PointKeyFrame, frameIndex, VT_FRAMEINDEX, 0, 0),
    TS_DEFAULT_ROW(PointKeyFrame, tween, VT_TWEEN, 1, 1),
    TS_DEFAULT_ROW(PairKeyFrame, tween, VT_TWEEN, 1, 1),
    TS_DEFAULT_ROW(ColorKeyFrame, tween, VT_TWEEN, 1, 1),
    TS_DEFAULT_ROW(TextureKeyFrame, tween, VT_TWEEN, 1, 1),
    TS_DEFAULT_ROW(EventKeyFrame, tween, VT_TWEEN, 1, 1),
    TS_DEFAULT_ROW(IntKeyFrame, value, VT_VALUE, 2, 0),
    TS_DEFAULT_ROW(IntKeyFrame, tween, VT_TWEEN, 1, 1),
    TS_DEFAULT_ROW(BoolKeyFrame, value, VT_VALUE, 2, 1),
    TS_DEFAULT_ROW(BoolKeyFrame, tween, VT_TWEEN, 1, 1),
    TS_DEFAULT_ROW(InnerActionKeyFrame, innerActionType, VT_INNERACTIONTYPE, 2, 0),
    TS_DEFAULT_ROW(InnerActionKeyFrame, singleFrameIndex, VT_SINGLEFRAMEINDEX, 4, 0),
    TS_DEFAULT_ROW(InnerActionKeyFrame, tween, VT_TWEEN, 1, 1),
    TS_DEFAULT_ROW(BlendKeyFrame, tween, VT_TWEEN, 1, 1),
};

#undef TS_DEFAULT_ROW

// Checks each row twice, for position and for default. Both are needed: in an empty table a field
// at the wrong index still returns its default, so the value alone would not reveal a shifted
// field.
TEST(LytSchema, EveryScalarReadsAsTheReadersDefaultWhenAbsent) {
    const EmptyTable empty;
    for (const DefaultRow& row : kDefaultRows) {
        // Adds the field's label to any failure in this iteration; without it, a mismatch would
        // show two numbers but not the field. The EXPECT macros let the loop go on, so one run
        // reports every mismatching row.
        SCOPED_TRACE(row.field);
        EXPECT_EQ(row.index, row.expectedIndex);
        // The sign survives the conversion to double, so EasingCurve.type has to read as -1.0 and
        // shadowOffsetY as -2.0. A bool default of true compares as 1.
        EXPECT_DOUBLE_EQ(row.readEmpty(empty), row.expected);
    }
}

// The counterpart of DefaultRow for fields with no scalar default to compare, leaving the position
// alone to check.
struct IndexRow {
    const char* field;
    int index;
    int expectedIndex;
};

// Takes no accessor, so the label is built from the constant's name, for example
// "NodeOptions::VT_SCALE".
#define TS_INDEX_ROW(Table, VT, expectedIndex)                                                               \
    IndexRow {                                                                                               \
#Table "::" #VT, fieldIndex(Table::VT), expectedIndex                                                \
    }

// Fields that are not scalars still have to be found at their file index.
const IndexRow kIndexRows[] = {
    TS_INDEX_ROW(LayoutFile, VT_TEXTURES, 1),
    TS_INDEX_ROW(LayoutFile, VT_NODETREE, 3),
    TS_INDEX_ROW(LayoutFile, VT_ACTION, 4),
    TS_INDEX_ROW(LayoutFile, VT_ANIMATIONLIST, 5),
    TS_INDEX_ROW(NodeTree, VT_CLASSNAME, 0),
    TS_INDEX_ROW(NodeTree, VT_CHILDREN, 1),
    TS_INDEX_ROW(NodeTree, VT_OPTIONS, 2),
    TS_INDEX_ROW(NodeTree, VT_CUSTOMCLASSNAME, 3),
    TS_INDEX_ROW(Options, VT_DATA, 0),
    TS_INDEX_ROW(NodeOptions, VT_NAME, 0),
    TS_INDEX_ROW(NodeOptions, VT_ROTATIONSKEW, 2),
    TS_INDEX_ROW(NodeOptions, VT_POSITION, 7),
    TS_INDEX_ROW(NodeOptions, VT_SCALE, 8),
    TS_INDEX_ROW(NodeOptions, VT_ANCHORPOINT, 9),
    TS_INDEX_ROW(NodeOptions, VT_COLOR, 10),
    TS_INDEX_ROW(NodeOptions, VT_SIZE, 11),
    TS_INDEX_ROW(NodeOptions, VT_USERDATA, 17),
    TS_INDEX_ROW(NodeOptions, VT_CALLBACKNAME, 19),
    TS_INDEX_ROW(NodeOptions, VT_LAYOUTCOMPONENT, 20),
    TS_INDEX_ROW(ResourceReference, VT_PLIST, 1),
    TS_INDEX_ROW(SpriteOptions, VT_FILEDATA, 1),
    TS_INDEX_ROW(SpriteOptions, VT_BLENDFUNC, 2),
    TS_INDEX_ROW(ProjectNodeOptions, VT_FILENAME, 1),
    TS_INDEX_ROW(AudioComponentOptions, VT_FILEDATA, 5),
    TS_INDEX_ROW(ButtonOptions, VT_TEXTCOLOR, 8),
    TS_INDEX_ROW(ButtonOptions, VT_SCALE9SIZE, 10),
    TS_INDEX_ROW(ButtonOptions, VT_SHADOWCOLOR, 17),
    TS_INDEX_ROW(CheckBoxOptions, VT_FRONTCROSSDISABLEDDATA, 5),
    TS_INDEX_ROW(SliderOptions, VT_PROGRESSBARDATA, 5),
    TS_INDEX_ROW(LoadingBarOptions, VT_TEXTUREDATA, 1),
    TS_INDEX_ROW(ImageViewOptions, VT_SCALE9SIZE, 3),
    TS_INDEX_ROW(TextOptions, VT_TEXT, 4),
    TS_INDEX_ROW(TextOptions, VT_SHADOWCOLOR, 15),
    TS_INDEX_ROW(TextAtlasOptions, VT_STARTCHARMAP, 3),
    TS_INDEX_ROW(TextBMFontOptions, VT_TEXT, 2),
    TS_INDEX_ROW(TextFieldOptions, VT_PASSWORDSTYLETEXT, 7),
    TS_INDEX_ROW(LayoutOptions, VT_SCALE9SIZE, 10),
    TS_INDEX_ROW(ScrollViewOptions, VT_INNERSIZE, 12),
    TS_INDEX_ROW(ListViewOptions, VT_DIRECTIONTYPE, 16),
    TS_INDEX_ROW(ListViewOptions, VT_VERTICALTYPE, 18),
    TS_INDEX_ROW(KeyFrameEntry, VT_TEXTUREFRAME, 3),
    TS_INDEX_ROW(KeyFrameEntry, VT_BLENDFRAME, 8),
    TS_INDEX_ROW(TextureKeyFrame, VT_TEXTUREFILE, 2),
    TS_INDEX_ROW(InnerActionKeyFrame, VT_CURRENTANIMATIONNAME, 3),
    TS_INDEX_ROW(InnerActionKeyFrame, VT_EASING, 5),
    TS_INDEX_ROW(BlendKeyFrame, VT_BLENDFUNC, 2),
    TS_INDEX_ROW(EasingCurve, VT_POINTS, 1),
    TS_INDEX_ROW(PropertyTimeline, VT_FRAMES, 2),
    TS_INDEX_ROW(TimelineAction, VT_TIMELINES, 2),
};

#undef TS_INDEX_ROW

// Compares generated positions with fixed literals and needs no buffer. If regeneration moved
// NodeOptions::VT_SCALE one slot on, from offset 20 to 22, its index would become 9 and fail
// against the expected 8.
TEST(LytSchema, EveryTableAndStringFieldSitsAtItsFileIndex) {
    for (const IndexRow& row : kIndexRows) {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(row.index, row.expectedIndex);
    }
}

// Fields that are not scalars have no default value to fall back on: their accessors return null
// when the vtable has no entry. Code reading them therefore has to test the pointer before using
// it.
TEST(LytSchema, AbsentStructsAndTablesReadAsNull) {
    const EmptyTable empty;
    EXPECT_EQ(empty.as<BlendKeyFrame>()->blendFunc(), nullptr);
    EXPECT_EQ(empty.as<ButtonOptions>()->textColor(), nullptr);
    EXPECT_EQ(empty.as<LayoutFile>()->nodeTree(), nullptr);
    EXPECT_EQ(empty.as<NodeOptions>()->layoutComponent(), nullptr);
}

// The same bytes are refused as one type and accepted as another. The passing ButtonOptions check
// shows that the buffer itself is well formed, so the NodeOptions refusal comes from its required
// fields and not from a malformed table.
TEST(LytSchema, TheVerifierRefusesNodeOptionsWithoutTheirStructs) {
    const EmptyTable empty;
    EXPECT_FALSE(empty.verifiesAs<NodeOptions>());
    // A button's widget options may be absent: only the node options' own structs are required.
    EXPECT_TRUE(empty.verifiesAs<ButtonOptions>());
}

} // namespace
