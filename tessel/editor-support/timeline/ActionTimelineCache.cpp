/*
 * Builds ActionTimeline prototypes, stores one per file name and hands out clones. Binary bytes
 * are verified, then each timeline gets its frames from a builder chosen by property name; JSON
 * text takes a parallel path whose frames come from _frameLoaders, chosen by frame type. Both
 * paths share _animationActions, so a name stored by one is also answered by the other. Methods
 * that load by file name return the stored prototype, while the create methods clone it, so that
 * playing one copy does not move another.
 */
#include "editor-support/timeline/ActionTimelineCache.h"

#include <map>
#include <vector>

#include "base/Log.h"
#include "base/Macros.h"
#include "editor-support/mosaic/LayoutResourcePath.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/AlphaFrame.h"
#include "editor-support/timeline/AnchorPointFrame.h"
#include "editor-support/timeline/BlendFuncFrame.h"
#include "editor-support/timeline/ColorFrame.h"
#include "editor-support/timeline/EventFrame.h"
#include "editor-support/timeline/InnerActionFrame.h"
#include "editor-support/timeline/PositionFrame.h"
#include "editor-support/timeline/RotationSkewFrame.h"
#include "editor-support/timeline/ScaleFrame.h"
#include "editor-support/timeline/TextureFrame.h"
#include "editor-support/timeline/Timeline.h"
#include "editor-support/timeline/VisibleFrame.h"
#include "editor-support/timeline/ZOrderFrame.h"
#include "platform/FileUtils.h"

namespace mosaic::timeline {

namespace {

namespace fb = mosaic::lyt;

// The base values every key-frame table starts with, and its easing curve when the property reads one.
template <class Table> void readBase(Frame* frame, const Table* table) {
    frame->setFrameIndex(static_cast<unsigned int>(table->frameIndex()));
    frame->setTween(table->tween());
}

void readEasing(Frame* frame, const fb::EasingCurve* easing) {
    // Without a curve the frame keeps the tween type and parameters it was created with.
    if (!easing) {
        return;
    }
    frame->setTweenType(easing->type());
    if (const auto* points = easing->points()) {
        // Points are flattened in order: (0.2, 0) and (0.8, 1) become 0.2, 0, 0.8, 1.
        std::vector<float> params;
        params.reserve(points->size() * 2);
        for (const fb::FloatPair* point : *points) {
            params.push_back(point->x());
            params.push_back(point->y());
        }
        frame->setEasingParams(params);
    }
}

// Shared ending of the builders whose property is eased; it passes the frame back so that each can
// end in one return. The table type must offer easing().
template <class Table> Frame* finish(Frame* frame, const Table* table) {
    readBase(frame, table);
    readEasing(frame, table->easing());
    return frame;
}

// Shows the common pattern of the builders: take the entry's table for this kind, give null when
// it is absent or the frame cannot be made, set the value, then the base fields.
// loadTimelineWithFlatBuffers() skips a null.
Frame* visibleFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->boolFrame();
    VisibleFrame* frame = table ? VisibleFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    frame->setVisible(table->value());
    return finish(frame, table);
}

Frame* positionFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->pointFrame();
    // The position is a required value: an entry without it gives no frame rather than a key at
    // the origin.
    PositionFrame* frame = table && table->position() ? PositionFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    frame->setPosition(tessel::Vec2(table->position()->x(), table->position()->y()));
    return finish(frame, table);
}

// The three kinds that read a pair of floats from a pairFrame table.
template <class Kind, class Set> Frame* pairFrameOf(const fb::KeyFrameEntry* entry, Set set) {
    // Kind is named by the caller and Set is deduced from its lambda. As with positions, a table
    // without its pair gives no frame.
    const auto* table = entry->pairFrame();
    Kind* frame = table && table->value() ? Kind::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    set(frame, *table->value());
    return finish(frame, table);
}

Frame* scaleFrame(const fb::KeyFrameEntry* entry) {
    return pairFrameOf<ScaleFrame>(entry, [](ScaleFrame* frame, const fb::FloatPair& value) {
        frame->setScaleX(value.x());
        frame->setScaleY(value.y());
    });
}

// Both numbers are skews; no separate rotation value is read.
Frame* rotationSkewFrame(const fb::KeyFrameEntry* entry) {
    return pairFrameOf<RotationSkewFrame>(entry, [](RotationSkewFrame* frame, const fb::FloatPair& value) {
        frame->setSkewX(value.x());
        frame->setSkewY(value.y());
    });
}

Frame* anchorPointFrame(const fb::KeyFrameEntry* entry) {
    return pairFrameOf<AnchorPointFrame>(entry, [](AnchorPointFrame* frame, const fb::FloatPair& value) {
        frame->setAnchorPoint(tessel::Vec2(value.x(), value.y()));
    });
}

Frame* colorFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->colorFrame();
    ColorFrame* frame = table && table->color() ? ColorFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    // The stored alpha byte is the editor's; opacity has its own timeline.
    const fb::ColorARGB* color = table->color();
    frame->setColor(tessel::ColorRGB(color->r(), color->g(), color->b()));
    return finish(frame, table);
}

Frame* eventFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->eventFrame();
    EventFrame* frame = table ? EventFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    // An unnamed event still yields a frame; its event text stays as create() left it.
    if (table->value() && table->value()->size() > 0) {
        frame->setEvent(table->value()->str());
    }
    return finish(frame, table);
}

// resourceType 0: an image file, by its full path; 1: a sprite frame of a sheet, by its name. Empty when
// the file or sheet is missing, or without a path.
std::string textureName(const fb::ResourceReference* reference) {
    if (!reference || !reference->path()) {
        return {};
    }
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    const std::string path = reference->path()->str();
    switch (reference->resourceType()) {
    case 0: {
        const std::string file = mosaic::existingLayoutResource(reference, "texture");
        return file.empty() ? std::string() : files->fullPathForFilename(file);
    }
    case 1: {
        // The sheet is tested for existence but not passed on: path "run_1" with an existing sheet
        // gives "run_1", and with a missing one an empty name.
        const std::string sheet =
            reference->plist() ? mosaic::layoutFilePath(reference->plist()->str(), "sheet") : std::string();
        return !sheet.empty() && files->isFileExist(sheet) ? path : std::string();
    }
    default:
        return {};
    }
}

Frame* textureFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->textureFrame();
    TextureFrame* frame = table ? TextureFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    // An unresolved texture gives an empty name, but the frame is kept with its index and easing.
    frame->setTextureName(textureName(table->textureFile()));
    return finish(frame, table);
}

Frame* alphaFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->intFrame();
    AlphaFrame* frame = table ? AlphaFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    // Keeps the low byte, so values wrap instead of being clamped: 300 becomes 44 and -1 becomes
    // 255.
    frame->setAlpha(static_cast<uint8_t>(table->value() & 0xFF));
    // Not eased: the editor stores no curve for this property.
    readBase(frame, table);
    return frame;
}

Frame* zOrderFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->intFrame();
    ZOrderFrame* frame = table ? ZOrderFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    frame->setZOrder(table->value());
    return finish(frame, table);
}

Frame* innerActionFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->innerActionFrame();
    InnerActionFrame* frame = table ? InnerActionFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    frame->setInnerActionType(table->innerActionType());
    frame->setSingleFrameIndex(table->singleFrameIndex());
    // Set even when the table holds no name; the frame's animation name then stays as created.
    frame->setEnterWithName(true);
    if (table->currentAnimationName()) {
        frame->setAnimationName(table->currentAnimationName()->str());
    }
    return finish(frame, table);
}

Frame* blendFuncFrame(const fb::KeyFrameEntry* entry) {
    const auto* table = entry->blendFrame();
    BlendFuncFrame* frame = table ? BlendFuncFrame::create() : nullptr;
    if (!frame) {
        return nullptr;
    }
    // Without a pair the frame keeps its initial blend function. The stored numbers are passed on
    // as they are, just made unsigned.
    if (const fb::BlendPair* blend = table->blendFunc()) {
        frame->setBlendFunc(
            tessel::BlendFunc{static_cast<uint32_t>(blend->src()), static_cast<uint32_t>(blend->dst())});
    }
    // Not eased: the editor stores no curve for this property.
    readBase(frame, table);
    return frame;
}

using FrameBuilder = Frame* (*)(const fb::KeyFrameEntry* entry);

FrameBuilder builderFor(const std::string& property) {
    static const std::map<std::string, FrameBuilder> s_builders = {
        {"VisibleForFrame", &visibleFrame},
        {"Position", &positionFrame},
        {"Scale", &scaleFrame},
        {"RotationSkew", &rotationSkewFrame},
        {"CColor", &colorFrame},
        {"FrameEvent", &eventFrame},
        {"FileData", &textureFrame},
        {"Alpha", &alphaFrame},
        {"AnchorPoint", &anchorPointFrame},
        {"ZOrder", &zOrderFrame},
        {"ActionValue", &innerActionFrame},
        {"BlendFunc", &blendFuncFrame},
    };
    // Names match exactly, case included. A new property needs a builder and a row above; an
    // unlisted one gives null, which leaves its timeline without frames.
    const auto it = s_builders.find(property);
    return it == s_builders.end() ? nullptr : it->second;
}

int intMember(const rapidjson::Value& object, const char* key, int fallback) {
    if (!object.IsObject()) {
        return fallback;
    }
    const auto it = object.FindMember(key);
    // IsInt() accepts integers that fit an int, so 12.5, "12" and 3000000000 all give the
    // fallback.
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

} // namespace

ActionTimelineCache* ActionTimelineCache::getInstance() {
    // Held through a plain pointer, so no destructor runs at program exit.
    static auto* s_instance = new ActionTimelineCache();
    return s_instance;
}

ActionTimelineCache::ActionTimelineCache() {
    _frameLoaders.max_load_factor(1.0f);
    _animationActions.max_load_factor(1.0f);
}

// The pointer is borrowed from the cache: a caller that keeps it past removeAction() must retain
// it. Names are compared as given, so two spellings of one path are two entries.
ActionTimeline* ActionTimelineCache::findAction(const std::string& fileName) const {
    const auto it = _animationActions.find(fileName);
    return it == _animationActions.end() ? nullptr : it->second;
}

void ActionTimelineCache::storeAction(const std::string& fileName, ActionTimeline* action) {
    // Gives up the reference held for an earlier action of this name. The callers here store only
    // after findAction() has found nothing.
    removeAction(fileName);
    // The cache's own reference: create() returns an autoreleased action, which would otherwise
    // die with the pool. removeAction() gives this reference back.
    action->retain();
    _animationActions[fileName] = action;
}

bool ActionTimelineCache::removeAction(const std::string& fileName) {
    const auto it = _animationActions.find(fileName);
    if (it == _animationActions.end()) {
        return false;
    }
    // Clones already handed out are separate objects and play on.
    it->second->release();
    _animationActions.erase(it);
    return true;
}

ActionTimeline* ActionTimelineCache::cloneOf(ActionTimeline* prototype) {
    // Passes a failed load through as null, so createAction() and createActionFromJson() need no
    // check of their own.
    return prototype ? prototype->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName) {
    return cloneOf(loadAnimationActionWithFlatBuffersFile(fileName));
}

ActionTimeline* ActionTimelineCache::createActionFromJson(const std::string& fileName) {
    return cloneOf(loadAnimationActionWithFile(fileName));
}

ActionTimeline* ActionTimelineCache::createActionWithDataBuffer(const tessel::Data& data,
                                                                const std::string& fileName) {
    // The name alone decides: when it is stored, data is not read at all. New bytes under an old
    // name need removeAction() first.
    ActionTimeline* prototype = findAction(fileName);
    if (!prototype) {
        prototype = loadAnimationWithDataBuffer(data);
        if (!prototype) {
            tessel::log("timeline: '%s' gives no timeline", fileName.c_str());
            return nullptr;
        }
        storeAction(fileName, prototype);
    }
    return cloneOf(prototype);
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFlatBuffersFile(const std::string& fileName) {
    if (ActionTimeline* stored = findAction(fileName)) {
        return stored;
    }
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    // The full path is used for reading; the cache key stays the name as passed in.
    const tessel::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
    // Failures are not stored, so a later call tries the file again.
    TS_FAIL_IF(data.isNull(), nullptr, "timeline: '%s': file missing or empty", fileName.c_str());
    ActionTimeline* action = loadAnimationWithDataBuffer(data);
    TS_FAIL_IF(!action, nullptr, "timeline: '%s' gives no timeline", fileName.c_str());
    storeAction(fileName, action);
    return action;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName) {
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    return loadAnimationActionWithContent(fileName,
                                          files->getStringFromFile(files->fullPathForFilename(fileName)));
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content) {
    if (ActionTimeline* stored = findAction(fileName)) {
        return stored;
    }
    ActionTimeline* action = ActionTimeline::create();
    if (!action) {
        return nullptr;
    }
    // Set ahead of parsing, so that unusable JSON leaves an action that step() ignores because its
    // duration is 0.
    action->setDuration(0);
    action->setTimeSpeed(1.0f);
    rapidjson::Document document;
    document.Parse(content.c_str(), content.size());
    // Read through a const view: the lookups then compare iterators of one kind.
    const rapidjson::Value& rootJson = document;
    const rapidjson::Value* actionJson = nullptr;
    // FindMember() requires an object, so the root is tested first, which also turns down a bare
    // array or number.
    if (!document.HasParseError() && rootJson.IsObject()) {
        const auto member = rootJson.FindMember("action");
        if (member != rootJson.MemberEnd() && member->value.IsObject()) {
            actionJson = &member->value;
        }
    }
    // Unlike a bad binary layout, unusable JSON still gives an action; it is empty and stored
    // below, so later calls get it without parsing again.
    if (!actionJson) {
        tessel::log("timeline: '%s' holds no JSON timeline action", fileName.c_str());
    } else {
        const rapidjson::Value& json = *actionJson;
        action->setDuration(intMember(json, "duration", 0));
        const auto speed = json.FindMember("speed");
        if (speed != json.MemberEnd() && speed->value.IsNumber()) {
            action->setTimeSpeed(speed->value.GetFloat());
        }
        const auto timelines = json.FindMember("timelines");
        if (timelines != json.MemberEnd() && timelines->value.IsArray()) {
            unsigned dropped = 0;
            for (const rapidjson::Value& timelineJson : timelines->value.GetArray()) {
                // Null also covers an entry that is no object or has no frameType string; the
                // losses are counted and logged once per layout.
                if (Timeline* timeline = loadTimeline(timelineJson)) {
                    action->addTimeline(timeline);
                } else {
                    ++dropped;
                }
            }
            if (dropped > 0) {
                tessel::log("timeline: '%s': %u JSON timelines dropped: no loader reads their frame type",
                            fileName.c_str(), dropped);
            }
        }
    }
    storeAction(fileName, action);
    return action;
}

ActionTimeline* ActionTimelineCache::loadAnimationWithDataBuffer(const tessel::Data& data) {
    std::string reason;
    TS_FAIL_IF(data.isNull(), nullptr, "timeline: layout bytes are empty");
    // Must come before GetRoot(): FlatBuffers accessors follow offsets in the bytes without
    // checking them.
    TS_FAIL_IF(!LytVerifier::getInstance()->verifyLayoutFile(data.getBytes(),
                                                             static_cast<size_t>(data.getSize()), &reason),
               nullptr, "timeline: not a valid layout file: %s", reason.c_str());
    // A view into data, not a copy. Names are copied out with str(), so the action does not need
    // the bytes after this call.
    const auto* file = flatbuffers::GetRoot<fb::LayoutFile>(data.getBytes());
    ActionTimeline* action = ActionTimeline::create();
    if (!action) {
        return nullptr;
    }
    const fb::TimelineAction* section = file->action();
    // A layout without animation is valid: it gives an action with no timelines, clips or
    // duration, and the callers store it like any other.
    if (!section) {
        return action;
    }
    action->setDuration(section->duration());
    action->setTimeSpeed(section->speed());
    if (const auto* clips = file->animationList()) {
        for (const fb::AnimationClipEntry* clip : *clips) {
            if (clip->name()) {
                action->addAnimationInfo(
                    AnimationInfo(clip->name()->str(), clip->startIndex(), clip->endIndex()));
            }
        }
    }
    // Grouped by property name, byte order; equal names keep their file order.
    std::multimap<std::string, Timeline*> byProperty;
    if (const auto* timelines = section->timelines()) {
        for (const fb::PropertyTimeline* entry : *timelines) {
            if (Timeline* timeline = loadTimelineWithFlatBuffers(entry)) {
                // property() cannot be null here, as the loader gives null for a timeline without
                // one.
                byProperty.emplace(entry->property()->str(), timeline);
            }
        }
    }
    // Playback follows the order of adding: Scale, Position, Alpha in the bytes are added as
    // Alpha, Position, Scale. clone() regroups by tag but keeps this order within one tag.
    for (const auto& [property, timeline] : byProperty) {
        action->addTimeline(timeline);
    }
    return action;
}

Timeline* ActionTimelineCache::loadTimelineWithFlatBuffers(const lyt::PropertyTimeline* flatbuffers) {
    // An unnamed property gives null and is left out; compare the unknown name below, whose
    // timeline is kept without frames.
    if (!flatbuffers || !flatbuffers->property() || flatbuffers->property()->size() == 0) {
        return nullptr;
    }
    Timeline* timeline = Timeline::create();
    if (!timeline) {
        return nullptr;
    }
    timeline->setActionTag(flatbuffers->actionTag());
    const FrameBuilder build = builderFor(flatbuffers->property()->str());
    const auto* frames = flatbuffers->frames();
    if (!build || !frames) {
        return timeline;
    }
    for (const fb::KeyFrameEntry* entry : *frames) {
        if (Frame* frame = build(entry)) {
            timeline->addFrame(frame);
        }
    }
    return timeline;
}

Timeline* ActionTimelineCache::loadTimeline(const rapidjson::Value& json) {
    if (!json.IsObject()) {
        return nullptr;
    }
    const auto frameType = json.FindMember("frameType");
    if (frameType == json.MemberEnd() || !frameType->value.IsString()) {
        return nullptr;
    }
    const auto loader = _frameLoaders.find(frameType->value.GetString());
    if (loader == _frameLoaders.end()) {
        return nullptr;
    }
    Timeline* timeline = Timeline::create();
    if (!timeline) {
        return nullptr;
    }
    // A missing or non-integer tag becomes 0.
    timeline->setActionTag(intMember(json, "actionTag", 0));
    const auto frames = json.FindMember("frames");
    if (frames == json.MemberEnd() || !frames->value.IsArray()) {
        return timeline;
    }
    for (const rapidjson::Value& frameJson : frames->value.GetArray()) {
        Frame* frame = loader->second(frameJson);
        if (!frame) {
            continue;
        }
        // Index and tween are set after the loader has run, so a loader needs to read just its own
        // value and cannot override them.
        frame->setFrameIndex(static_cast<unsigned int>(intMember(frameJson, "frameIndex", 0)));
        const auto tween = frameJson.IsObject() ? frameJson.FindMember("tween") : frameJson.MemberEnd();
        // Tweening needs an explicit true; an absent or non-boolean value turns it off.
        frame->setTween(frameJson.IsObject() && tween != frameJson.MemberEnd() && tween->value.IsBool() &&
                        tween->value.GetBool());
        timeline->addFrame(frame);
    }
    return timeline;
}

} // namespace mosaic::timeline
