// The loading scene between the start scene and the main menu: one loading step per frame while the
// percentage, a random monster and a loading tip (a new one every 1.5 s) keep moving. The steps: the
// save data and the 19 parameter tables; the menus', maps', characters' and effects' textures and
// sheets, one asynchronous load at a time; the board's armature pools, one effect list and the 20 sound
// effects; then the equipment armature and the main menu. A defective table stops the loading there,
// naming the table.
#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "data/LoadResInfo.h"

namespace tessel {
class Label;
class Scene;
class Texture2D;
} // namespace tessel

class LoadingScene : public tessel::Layer {
public:
    static constexpr int kTaskCount = 20;
    static constexpr int kSoundCount = 20;
    static constexpr int kTipCount = 14;
    static constexpr float kTipSeconds = 1.5f;
    static constexpr const char* kProgressFont = "fonts/Berlin Sans FB Demi.ttf";
    static constexpr const char* kTipFont = "fonts/Marker Felt.ttf";
    static constexpr const char* kEquipArmature = "roles/zhuangbei/zhuangbei.ExportJson";
    static constexpr const char* kMonsterName = "loading_monster";

    /// The 36 entries every loading scene starts its resource list with.
    static const std::vector<_LoadResInfo>& preloadTable();
    /// The 20 sound effects preloaded in order.
    static const std::vector<std::string>& soundTable();

    static tessel::Scene* createScene();
    static LoadingScene* create();

    bool init() override;
    /// One loading step (none while a step or a texture load is outstanding).
    void update(float dt) override;

    void runLoadTask(int index);
    void addSkillSheets();
    void addEffectSheets();
    void onTextureLoaded(tessel::Texture2D* texture, const _LoadResInfo& entry);

    int getStepCounter() const { return _counter; }
    int getStepTotal() const { return _total; }
    bool isBusy() const { return _busy; }
    /// Whether a defective table stopped the loading.
    bool hasStopped() const { return _stopped; }
    const std::vector<_LoadResInfo>& getResources() const { return _resources; }
    int getTipIndex() const { return _tipIndex; }
    tessel::Label* getProgressLabel() const { return _progress; }
    tessel::Label* getTipLabel() const { return _tip; }

private:
    LoadingScene() = default;
    void showTip();
    void loadResource(const _LoadResInfo& entry);
    void preloadSound(int index);
    void finish();

    tessel::Label* _progress = nullptr;
    tessel::Label* _tip = nullptr;
    int _counter = 0;
    int _total = 0;
    bool _busy = false;
    bool _stopped = false;
    std::vector<_LoadResInfo> _resources;
    int _tipIndex = 0;
};
