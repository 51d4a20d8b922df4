// The world map of the main screen: the 3062 x 2396 landscape in a pan-and-zoom node, the 81 positions
// (stages and shops) joined by roads, the party marker and its walk, clouds, markers and the two arrows
// that point at the party and the story target when they are off screen. One exists at a time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/RefVector.h"
#include "math/Vec2.h"
#include "scenes/MapGraph.h"
#include "scenes/MapWalk.h"

namespace tessel {
class Menu;
class Ref;
class Sprite;
namespace ui {
class Button;
}
} // namespace tessel

namespace qxui {
class TouchesScaleNode;
}

class WordMap : public tessel::Layer {
public:
    static constexpr int kPositionCount = 81;
    static constexpr float kMapWidth = 3062.0f;
    static constexpr float kMapHeight = 2396.0f;
    static constexpr float kMaxScale = 1.6f;
    static constexpr float kStartScale = 0.8f;
    /// Below this zoom the points and roads hide.
    static constexpr float kPointsZoom = 0.7f;
    static constexpr const char* kLayout = "newworldmap/wordmapnode.lyt";
    static constexpr const char* kSheet = "ui/mapui.plist";
    static constexpr const char* kPositions = "json/mappos.json";

    static WordMap* create();
    static WordMap* getInstance();
    ~WordMap() override;

    /// The id of the current position; 0 without one.
    int getCurPosId() const;
    /// The battle-map picture (0..4) of a position; 0 for an unknown one.
    int getMapIdOfPos(int pos) const;
    bool isBossStage(int pos) const;
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void pauseMap() { _paused = true; }
    void resumeMap() { _paused = false; }
    void removeGuideFinger();

    void onStagePoint(tessel::Ref* point);
    void onShopPoint(tessel::Ref* point);
    /// Opens the shop standing at the point; false when none does.
    bool openShopAt(tessel::Node* point);

    void placeStoryMark(int pos);
    void clearStoryMark();
    void addBossMark(int pos);
    void updateBoxMonsterMark(int pos);
    void refreshPointColours();
    void updateNewAreaButton();
    void focusCurrentPos();
    void guideToBossStage();

    // Walking.
    void showRoute(tessel::Node* from, tessel::Node* to);
    void clearRouteMarks();
    void clearWalkRouteMarks();
    void startWalk(tessel::Node* from, tessel::Node* to);
    void startMove();
    void endMove();
    bool tryEncounter(int pos);
    void syncMapPicture();
    void retreatToCleared();
    /// Resumes a suspended walk (a dialog was cancelled).
    void resumeWalk();

    // The stage dialogs.
    void showDialog(tessel::Node* target);
    void showEnterStoryDiglog(int storyIndex, int pos);
    void showEnterFightDiglog(int pos, bool walking);
    tessel::Node* getDialog() const { return _dialog; }
    void clearDialog() { _dialog = nullptr; }

    void update(float dt) override;

    /// Positions in layout coordinates, points by id (null for an id outside 0..80).
    tessel::Node* pointAt(int pos) const;
    tessel::Vec2 positionOf(int pos) const;
    tessel::Node* getLayout() const { return _layout; }
    tessel::Sprite* getPartyMarker() const { return _partyMarker; }
    tessel::Sprite* getStoryArrow() const { return _storyArrow; }
    tessel::Sprite* getPartyArrow() const { return _partyArrow; }
    qxui::TouchesScaleNode* getPanNode() const { return _panNode; }
    tessel::Node* getRoadsNode() const { return _roadsNode; }
    tessel::Menu* getMenu() const { return _menu; }
    tessel::Node* roadBetween(tessel::Node* a, tessel::Node* b) const;
    const MapWalk& getWalk() const { return _walk; }
    MapGraph& getGraph() { return _graph; }
    bool isWalkFinished() const { return _walkFinished; }
    bool isShopPos(int pos) const;
    /// The edge point an arrow is placed toward (before the 0.8 factor), for direction `d` from the
    /// anchor; `h` the half height of its area, `l` the anchor's corner slope.
    static tessel::Vec2 arrowEdge(const tessel::Vec2& d, float h, float l);

private:
    WordMap();
    bool initWordMap();
    void addClouds();
    bool readPositions();
    void addPoints();
    void initRoads();
    void readMapIds();
    void addPartyMarker();
    void updateArrows();
    void updateArrow(tessel::Sprite* arrow, tessel::Node* target, float h);
    void walkStep(float dt);
    void colourRoute(const std::vector<tessel::Node*>& route, tessel::RefVector<tessel::Node*>& into);
    void colourRoad(tessel::Node* a, tessel::Node* b, tessel::RefVector<tessel::Node*>& into);
    void addBobbingMark(const std::string& frame, const std::string& name, int pos);
    int idOf(tessel::Node* point) const;
    /// "Stage <id + 1>" and the place name; a shop's name alone.
    std::string placeText(int pos) const;
    /// The story and fight dialogs' common part: texts, cost and box icons; null without a stage.
    tessel::Node* openStageDialog(int pos, int placePos);

public:
    bool isCleared(int pos) const;

private:
    int shopAt(int pos) const;

    bool _paused = false;
    tessel::RefVector<tessel::Node*> _storyMarkers;
    qxui::TouchesScaleNode* _panNode = nullptr;
    float _minScale = 0.0f;
    tessel::Node* _layout = nullptr;
    std::array<tessel::Node*, kPositionCount> _points{};
    MapGraph _graph;
    MapWalk _walk;
    tessel::RefVector<tessel::Node*> _previewLines;
    tessel::RefVector<tessel::Node*> _walkLines;
    tessel::Sprite* _partyMarker = nullptr;
    tessel::Node* _dialog = nullptr;
    bool _touchEnabled = true;
    std::array<int, kPositionCount> _mapIdOfPos{};
    std::array<tessel::Vec2, kPositionCount> _positions{};
    std::vector<tessel::Sprite*> _roadLines;
    bool _pointsShown = true;
    tessel::Menu* _menu = nullptr;
    tessel::Node* _roadsNode = nullptr;
    bool _walkFinished = true;
    tessel::Sprite* _storyArrow = nullptr;
    tessel::Sprite* _partyArrow = nullptr;
    tessel::Vec2 _arrowAnchor;
    tessel::Node* _guideFinger = nullptr;
    tessel::ui::Button* _newAreaButton = nullptr;
};
