#include "3d/Animate3D.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <unordered_map>

#include "2d/Node.h"
#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/Configuration.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace tessel {

namespace {

using ActionTable = std::unordered_map<const Node*, Animate3D*>;

// Not retained: an action leaves them when it stops and when it is destroyed.
ActionTable s_running;
ActionTable s_fadingIn;
ActionTable s_fadingOut;

Animate3D* lookUp(const ActionTable& table, const Node* target) {
    auto it = table.find(target);
    return it == table.end() ? nullptr : it->second;
}

void eraseIfNames(ActionTable* table, const Node* target, const Animate3D* action) {
    auto it = table->find(target);
    if (it != table->end() && it->second == action) {
        table->erase(it);
    }
}

// Every entry naming the action, whatever its key: the target may be cleared or gone by now.
void eraseEveryEntryOf(ActionTable* table, const Animate3D* action) {
    for (auto it = table->begin(); it != table->end();) {
        it = it->second == action ? table->erase(it) : std::next(it);
    }
}

// The target itself when it bears the name, else its first descendant in depth-first pre-order.
Node* findNodeNamed(Node* node, const std::string& name) {
    if (node->getName() == name) {
        return node;
    }
    for (Node* child : node->getChildren()) {
        if (Node* found = findNodeNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Whether the bone's curves (those it has) all key at the first one's times.
bool sharesKeyTimes(const Animation3D::BoneCurves& curves) {
    const auto* translation = curves.translationCurve;
    const auto* rotation = curves.rotationCurve;
    const auto* scale = curves.scaleCurve;
    const std::vector<float>* first = translation ? &translation->getKeyTimes()
                                      : rotation  ? &rotation->getKeyTimes()
                                      : scale     ? &scale->getKeyTimes()
                                                  : nullptr;
    return first && (!translation || translation->getKeyTimes() == *first) &&
           (!rotation || rotation->getKeyTimes() == *first) && (!scale || scale->getKeyTimes() == *first);
}

// The position of the time on the bone's first curve; -1 for a bone without curves.
int locateOnFirst(const Animation3D::BoneCurves& curves, float time, int hint) {
    if (curves.translationCurve) {
        return curves.translationCurve->locate(time, hint);
    }
    if (curves.rotationCurve) {
        return curves.rotationCurve->locate(time, hint);
    }
    return curves.scaleCurve ? curves.scaleCurve->locate(time, hint) : -1;
}

// The curves write their floats straight into these.
static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Quaternion) == 4 * sizeof(float));

} // namespace

Animate3D* Animate3D::create(Animation3D* animation) {
    if (!animation) {
        log("animate3d: no clip to play");
        return nullptr;
    }
    auto* action = new (std::nothrow) Animate3D();
    if (!action) {
        return nullptr;
    }
    animation->retain();
    action->_animation = animation;
    action->initWithDuration(animation->getDuration());
    action->_baseDuration = animation->getDuration();
    action->applyQuality(Configuration::getInstance()->getAnimate3DQuality());
    action->autorelease();
    return action;
}

void Animate3D::applyQuality(int quality) {
    _quality = quality;
    if (quality == 1) {
        _translationInterpolation = CurveInterpolation::Nearest;
        _rotationInterpolation = CurveInterpolation::Nearest;
        _scaleInterpolation = CurveInterpolation::Nearest;
    } else if (quality == 2) {
        _translationInterpolation = CurveInterpolation::Linear;
        _rotationInterpolation = CurveInterpolation::Spherical;
        _scaleInterpolation = CurveInterpolation::Linear;
    }
}

Animate3D::~Animate3D() {
    eraseEveryEntryOf(&s_running, this);
    eraseEveryEntryOf(&s_fadingIn, this);
    eraseEveryEntryOf(&s_fadingOut, this);
    releaseNodeBindings();
    if (_animation) {
        _animation->release();
    }
}

Animate3D* Animate3D::clone() const {
    Animate3D* copy = create(_animation);
    if (!copy) {
        return nullptr;
    }
    copy->_speed = _speed;
    copy->_weight = _weight;
    copy->_elapsed = _elapsed;
    copy->_startFraction = _startFraction;
    copy->_spanFraction = _spanFraction;
    copy->_reversed = _reversed;
    copy->_duration = _duration;
    copy->_baseDuration = _baseDuration;
    return copy;
}

Animate3D* Animate3D::reverse() const {
    Animate3D* copy = clone();
    if (copy) {
        copy->_reversed = !_reversed;
    }
    return copy;
}

Animate3D* Animate3D::getRunningAction(const Node* target) {
    return lookUp(s_running, target);
}

Animate3D* Animate3D::getFadingInAction(const Node* target) {
    return lookUp(s_fadingIn, target);
}

Animate3D* Animate3D::getFadingOutAction(const Node* target) {
    return lookUp(s_fadingOut, target);
}

void Animate3D::releaseNodeBindings() {
    for (auto& binding : _nodeBindings) {
        if (binding.first != _boundTarget) {
            binding.first->release();
        }
    }
    _nodeBindings.clear();
}

void Animate3D::bindTo(Node* target) {
    releaseNodeBindings();
    _boneBindings.clear();
    _poseBindings.clear();
    _poseBones.clear();
    _boundTarget = target;
    // On a 3D sprite the skeleton's bones come first; a sprite without a skeleton (never loaded) binds
    // nothing.
    auto* sprite = dynamic_cast<Sprite3D*>(target);
    Skeleton3D* skeleton = sprite ? sprite->getSkeleton() : nullptr;
    if (sprite && !skeleton) {
        return;
    }
    const bool nearest = samplesNearestKeys();
    std::vector<std::pair<PoseBinding, Bone3D*>> poseBones;
    for (const auto& [name, curves] : _animation->getBoneCurves()) {
        if (skeleton) {
            if (Bone3D* bone = skeleton->getBoneByName(name)) {
                if (nearest && !curves->nearestPoses.isEmpty()) {
                    poseBones.emplace_back(PoseBinding{bone->getFrameState(), &curves->nearestPoses}, bone);
                    continue;
                }
                BoneBinding binding;
                binding.bone = bone;
                binding.state = bone->getFrameState();
                binding.curves = curves;
                binding.sharesKeyTimes = sharesKeyTimes(*curves);
                _boneBindings.push_back(binding);
                continue;
            }
        }
        Node* node = findNodeNamed(target, name);
        if (!node) {
            continue;
        }
        // A bound descendant may be removed while the action runs: keep it alive until rebound. The
        // target itself is not retained, it owns this action.
        if (node != target) {
            node->retain();
        }
        _nodeBindings.emplace_back(node, curves);
    }
    // The clip's curves come in hash order; each bone takes its own sample, so the order is free.
    // Walking the bones' states by address reads them the way they lie in the skeleton's block, which
    // the cache's prefetcher follows, instead of jumping around the skeleton every frame.
    const auto byState = [](const auto& a, const auto& b) {
        return std::less<const Bone3D::FrameState*>()(a.state, b.state);
    };
    std::sort(_boneBindings.begin(), _boneBindings.end(), byState);
    std::sort(poseBones.begin(), poseBones.end(),
              [&](const auto& a, const auto& b) { return byState(a.first, b.first); });
    _poseBindings.reserve(poseBones.size());
    _poseBones.reserve(poseBones.size());
    for (const auto& [binding, bone] : poseBones) {
        _poseBindings.push_back(binding);
        _poseBones.push_back(bone);
    }
}

void Animate3D::startWithTarget(Node* target) {
    Node* previousTarget = _target;
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    if (target != previousTarget) {
        bindTo(target);
    }

    if (Animate3D* running = lookUp(s_running, target)) {
        if (running == this) {
            return;
        }
        running->_state = State::FadingOut;
        running->_fadeElapsed = 0.0f;
        running->_previousTime = 0.0f;
        running->_weight = 1.0f;
        s_fadingOut[target] = running;
        s_fadingIn[target] = this;
        _state = State::FadingIn;
        _fadeElapsed = 0.0f;
        _previousTime = 0.0f;
        _weight = 0.0f;
        return;
    }
    s_fadingIn.erase(target);
    s_running[target] = this;
    _state = State::Running;
    _weight = 1.0f;
}

void Animate3D::leaveTables(const Node* target) {
    eraseIfNames(&s_fadingIn, target, this);
    eraseIfNames(&s_fadingOut, target, this);
    eraseIfNames(&s_running, target, this);
}

void Animate3D::stop() {
    leaveTables(_target);
    ActionInterval::stop();
}

void Animate3D::update(float time) {
    if (!_target) {
        return;
    }
    if (_state == State::FadingOut) {
        if (_previousTime > 0.0f) {
            _fadeElapsed += (time - _previousTime) * _duration;
            _weight = 1.0f - _fadeElapsed / kTransitionTime;
            if (_weight <= 0.0f) {
                _fadeElapsed = kTransitionTime;
                _weight = 0.0f;
                eraseIfNames(&s_fadingOut, _target, this);
                // The manager keeps this action alive until its step returns.
                _target->stopAction(this);
                return;
            }
        }
    } else if (_state == State::FadingIn) {
        if (_previousTime > 0.0f) {
            _fadeElapsed += (time - _previousTime) * _duration;
            _weight = _fadeElapsed / kTransitionTime;
            if (_weight >= 1.0f) {
                _fadeElapsed = kTransitionTime;
                _weight = 1.0f;
                _state = State::Running;
                eraseIfNames(&s_fadingIn, _target, this);
                s_running[_target] = this;
            }
        }
    }
    _previousTime = time;

    if (_quality == 0 || _weight <= 0.0f) {
        return;
    }
    const float clipTime = _startFraction + (_reversed ? 1.0f - time : time) * _spanFraction;
    sampleBones(clipTime);
    sampleNodes(clipTime);
}

namespace {

// Every line of the array's bytes, for writing. Inlined by force: out of line, the compiler takes a
// function of loads and prefetches alone for one without effects and drops its calls.
template <class T> [[gnu::always_inline]] inline void prefetchArray(const std::vector<T>& items) {
    const char* bytes = reinterpret_cast<const char*>(items.data());
    const size_t size = items.size() * sizeof(T);
    for (size_t offset = 0; offset < size; offset += 64) {
        __builtin_prefetch(bytes + offset, 1);
    }
}

} // namespace

void Animate3D::samplePoses(float clipTime) {
    // Bones of equal key times share one list in the clip, and the key nearest to the time depends on
    // the times only: it is found once for a run of such bones.
    const std::vector<float>* lastKeyTimes = nullptr;
    int key = 0;
    for (size_t i = 0; i < _poseBindings.size(); ++i) {
        const PoseBinding& binding = _poseBindings[i];
        const NearestPoseTable& poses = *binding.poses;
        if (poses.getKeyTimes() != lastKeyTimes) {
            lastKeyTimes = poses.getKeyTimes();
            key = poses.nearestKey(clipTime, &_poseHint);
        }
        const float* pose = poses.getPose(key);
        if (!Bone3D::recordFirstPose(binding.state, pose, this, _weight)) {
            _poseBones[i]->setAnimationPose(pose, this, _weight);
        }
    }
}

void Animate3D::sampleBones(float clipTime) {
    // The bindings and the bones' states have left the cache since the last frame: asking for every line
    // of the bindings, then for the line of each state's samples, lets the misses run side by side
    // instead of one a bone.
    prefetchArray(_poseBindings);
    prefetchArray(_boneBindings);
    for (const PoseBinding& binding : _poseBindings) {
        __builtin_prefetch(binding.state, 1);
    }
    for (const BoneBinding& binding : _boneBindings) {
        __builtin_prefetch(binding.state, 1);
    }
    samplePoses(clipTime);
    const bool nearest = samplesNearestKeys();
    for (BoneBinding& binding : _boneBindings) {
        const Animation3D::BoneCurves* curves = binding.curves;
        int* positions = binding.positions;
        if (nearest && binding.sharesKeyTimes) {
            sampleNearestKey(binding, clipTime);
            continue;
        }
        if (binding.sharesKeyTimes) {
            const int position = locateOnFirst(*curves, clipTime, positions[0]);
            positions[0] = positions[1] = positions[2] = position;
        } else {
            if (curves->translationCurve) {
                positions[0] = curves->translationCurve->locate(clipTime, positions[0]);
            }
            if (curves->rotationCurve) {
                positions[1] = curves->rotationCurve->locate(clipTime, positions[1]);
            }
            if (curves->scaleCurve) {
                positions[2] = curves->scaleCurve->locate(clipTime, positions[2]);
            }
        }
        Vec3 translation;
        Quaternion rotation;
        Vec3 scale;
        if (curves->translationCurve) {
            curves->translationCurve->evaluateAt(clipTime, positions[0], &translation.x,
                                                 _translationInterpolation);
        }
        if (curves->rotationCurve) {
            curves->rotationCurve->evaluateAt(clipTime, positions[1], &rotation.x, _rotationInterpolation);
        }
        if (curves->scaleCurve) {
            curves->scaleCurve->evaluateAt(clipTime, positions[2], &scale.x, _scaleInterpolation);
        }
        binding.bone->setAnimationValue(curves->translationCurve ? &translation : nullptr,
                                        curves->rotationCurve ? &rotation : nullptr,
                                        curves->scaleCurve ? &scale : nullptr, this, _weight);
    }
}

void Animate3D::sampleNearestKey(BoneBinding& binding, float clipTime) {
    // Every curve takes the value of one key, the same for all three: the choice is made once, on the
    // first curve, and each value is copied from the key as evaluateAt would copy it.
    const Animation3D::BoneCurves& curves = *binding.curves;
    const int position = locateOnFirst(curves, clipTime, binding.positions[0]);
    binding.positions[0] = binding.positions[1] = binding.positions[2] = position;
    const int key = curves.translationCurve ? curves.translationCurve->nearestKeyAt(clipTime, position)
                    : curves.rotationCurve  ? curves.rotationCurve->nearestKeyAt(clipTime, position)
                    : curves.scaleCurve     ? curves.scaleCurve->nearestKeyAt(clipTime, position)
                                            : 0;
    Vec3 translation;
    Quaternion rotation;
    Vec3 scale;
    if (curves.translationCurve) {
        std::memcpy(&translation.x, curves.translationCurve->getKeyValue(key), sizeof(translation));
    }
    if (curves.rotationCurve) {
        std::memcpy(&rotation.x, curves.rotationCurve->getKeyValue(key), sizeof(rotation));
    }
    if (curves.scaleCurve) {
        std::memcpy(&scale.x, curves.scaleCurve->getKeyValue(key), sizeof(scale));
    }
    binding.bone->setAnimationValue(curves.translationCurve ? &translation : nullptr,
                                    curves.rotationCurve ? &rotation : nullptr,
                                    curves.scaleCurve ? &scale : nullptr, this, _weight);
}

void Animate3D::sampleNodes(float clipTime) {
    for (const auto& [node, curves] : _nodeBindings) {
        Mat4 transform;
        if (curves->translationCurve) {
            Vec3 translation;
            curves->translationCurve->evaluate(clipTime, &translation.x, _translationInterpolation);
            transform.translate(translation);
        }
        if (curves->rotationCurve) {
            Quaternion rotation;
            curves->rotationCurve->evaluate(clipTime, &rotation.x, _rotationInterpolation);
            transform.rotate(rotation);
        }
        if (curves->scaleCurve) {
            Vec3 scale(1.0f, 1.0f, 1.0f);
            curves->scaleCurve->evaluate(clipTime, &scale.x, _scaleInterpolation);
            transform.scale(scale);
        }
        node->setAdditionalTransform(&transform);
    }
}

} // namespace tessel
