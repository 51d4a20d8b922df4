// The technique's components, states, preparation, copies and drawing; the per-frame loop is in
// NBParticleSystem3DUpdate.cpp.
#include "nimbus/core/NBParticleSystem3D.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBAffectorManager.h"
#include "nimbus/core/NBBehaviour.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBEmitterManager.h"
#include "nimbus/core/NBListener.h"
#include "nimbus/core/NBObserver.h"
#include "nimbus/core/NBObserverManager.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBRefSnapshot.h"
#include "nimbus/core/NBRender.h"

namespace tessel {

namespace {

// Keeps a technique's components and reusable particle records in step while it starts, pauses,
// stops, is copied and is destroyed. A start clears what an earlier run left, tells the
// components, then starts the child techniques. Preparation readies the components and fills the
// pools; the filling happens once, so later runs reuse the same records. A record for an emitted
// technique carries a whole clone, which makes its own records in turn out of one shared budget.
// Two flags carry this: unPrepared clears _isPrepared and leaves _isPoolPrepared set, and
// copyAttributesTo clears both on its target.
constexpr unsigned int kDefaultVisualQuota = 500;

/// Releases each member (each forgets `technique` when it still points at it) and empties the list.
template <typename Component> void releaseAll(std::vector<Component*>* list, NBParticleSystem3D* technique) {
    // Emptied first: a member's destructor must find no list to walk.
    std::vector<Component*> members;
    members.swap(*list);
    for (Component* member : members) {
        // A component added to a second technique points at that one from then on, because adopt
        // overwrites the link. This list still holds its own retain, but the newer link must
        // survive.
        if (member->getParticleSystem() == technique) {
            member->setParticleSystem(nullptr);
        }
        // Balances the retain in adopt. It comes after the link is cleared because it may destroy
        // the member.
        member->release();
    }
}

/// Appends a member unless null or already listed; retains it and points it at the technique.
template <typename Component>
bool adopt(std::vector<Component*>* list, Component* member, NBParticleSystem3D* technique) {
    // Refusing a listed member keeps one retain per list entry, which is what releaseAll gives
    // back.
    if (member == nullptr || std::find(list->begin(), list->end(), member) != list->end()) {
        return false;
    }
    member->retain();
    member->setParticleSystem(technique);
    list->push_back(member);
    return true;
}

// Names need not be unique: the earliest added match wins.
template <typename Component>
Component* findByName(const std::vector<Component*>& list, const std::string& name) {
    for (Component* member : list) {
        if (member->getName() == name) {
            return member;
        }
    }
    return nullptr;
}

/// The child techniques of a node, in child order.
template <typename Visit> void forEachChildTechnique(Node* node, Visit visit) {
    // By index: a child's own start or stop may not add or remove children, but a bound check per step
    // keeps a walk safe if one does.
    for (size_t i = 0; i < node->getChildren().size(); ++i) {
        // Children of other node types give null here and are skipped.
        if (auto* child = dynamic_cast<NBParticleSystem3D*>(node->getChildren().at(i))) {
            visit(child);
        }
    }
}

/// releaseAll of the pool, then deletes every record, releasing the entity each carries.
void deleteRecords(ParticlePool* pool) {
    // Brings the live records back to the free list first, so that the loop below meets them too.
    pool->releaseAll();
    for (Particle3D* record : pool->getUnActiveDataList()) {
        // The particle's destructor leaves its entity alone, so the retain taken in makeRecords is
        // given back here, before removeAll deletes the record that holds the pointer. Visual
        // records carry no entity.
        TS_SAFE_RELEASE(static_cast<NBParticle3D*>(record)->entity);
    }
    pool->removeAll();
}

} // namespace

// The cast is unchecked: call it just for records of a technique pool. The pool a record sits in,
// or the kind forEachPool passes along, tells which kind it is.
NBParticleSystem3D* NBParticleSystem3D::techniqueOf(const Particle3D* record) {
    return static_cast<NBParticleSystem3D*>(static_cast<const NBParticle3D*>(record)->entity);
}

NBEmitter* NBParticleSystem3D::emitterOf(const Particle3D* record) {
    return static_cast<NBEmitter*>(static_cast<const NBParticle3D*>(record)->entity);
}

NBParticleSystem3D::NBParticleSystem3D() {
    _particleQuota = kDefaultVisualQuota;
}

NBParticleSystem3D* NBParticleSystem3D::create() {
    auto* system = new (std::nothrow) NBParticleSystem3D();
    if (system && system->init()) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

// The order matters. Unpreparing needs the components and the live records, so it runs before
// either is released. Child techniques may be retained elsewhere and outlive this node, so their
// parent link is cleared. The records go before the emitters and behaviour templates they were
// made from.
NBParticleSystem3D::~NBParticleSystem3D() {
    stopParticleSystem();
    unPrepared();
    forEachChildTechnique(this, [this](NBParticleSystem3D* child) { child->forgetParentSystem(this); });
    deleteAllRecords();
    releaseAll(&_emitters, this);
    releaseAll(&_observers, this);
    releaseAll(&_behaviourTemplates, this);
    clearListeners();
    // The base destructor releases the affectors and the render.
}

void NBParticleSystem3D::deleteAllRecords() {
    // Expires the weak pointers handed out by getParticleLifetime before a record is deleted, so
    // that a component holding a particle can tell that its pointer is dead.
    _particleLifetime.reset();
    forEachPool([](ParticlePool& pool, NBParticle3D::ParticleType kind) {
        if (kind == NBParticle3D::ParticleType::Technique) {
            // A clone kept alive elsewhere must not follow the link to this technique.
            for (const ParticlePool::PoolList* list :
                 {&pool.getActiveDataList(), &pool.getUnActiveDataList()}) {
                for (Particle3D* record : *list) {
                    techniqueOf(record)->_emittingTechnique = nullptr;
                }
            }
        }
        deleteRecords(&pool);
    });
    // The pools are already empty here; clearing the maps also ends the pool pointers that
    // getEmittedEmitterPool and getEmittedTechniquePool returned.
    _emittedEmitterPools.clear();
    _emittedTechniquePools.clear();
}

// The parent link is copied by copyAttributesTo, so clones riding on particles point at the same
// system as their prototype. They are not child nodes, so the walk goes through the pools, free
// records included, and recurses for clones that emit techniques themselves.
void NBParticleSystem3D::forgetParentSystem(const NBParticleSystem3D* system) {
    if (_parentParticleSystem == system) {
        _parentParticleSystem = nullptr;
    }
    for (auto& [name, pool] : _emittedTechniquePools) {
        for (const ParticlePool::PoolList* list : {&pool.getActiveDataList(), &pool.getUnActiveDataList()}) {
            for (Particle3D* record : *list) {
                techniqueOf(record)->forgetParentSystem(system);
            }
        }
    }
}

void NBParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The count includes particles of carried clones, so a technique with no visual particles of
    // its own still goes on to draw them.
    if (!_isEnabled || getAliveParticleCount() == 0) {
        return;
    }
    if (_render) {
        _render->render(renderer, transform, this);
    }
    for (auto& [name, pool] : _emittedTechniquePools) {
        for (Particle3D* record : pool.getActiveDataList()) {
            // Clones are not added as child nodes, so nothing but this call draws them; they get
            // the same transform as the technique that carries them.
            techniqueOf(record)->draw(renderer, transform, flags);
        }
    }
}

void NBParticleSystem3D::startParticleSystem() {
    stopParticleSystem();
    // Also unprepares, which returns the live particles and makes the next prepared() run in full
    // with the clock back at 0.
    forceStopParticleSystem();
    if (NBRender* render = getRender()) {
        render->notifyStart();
    }
    for (NBObserver* observer : NBRefSnapshot<NBObserver>(_observers)) {
        observer->notifyStart();
    }
    for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
        emitter->notifyStart();
    }
    for (Particle3DAffector* affector : NBRefSnapshot<Particle3DAffector>(_affectors)) {
        static_cast<NBAffector*>(affector)->notifyStart();
    }
    scheduleUpdate();
    // Set after the components are told: during their notifyStart the state is still Stopped.
    _state = State::Running;
    forEachChildTechnique(this, [this](NBParticleSystem3D* child) {
        // Set before the child starts, since the child's preparation reads the scale velocity from
        // its parent.
        child->setParentParticleSystem(this);
        child->startParticleSystem();
    });
}

void NBParticleSystem3D::stopParticleSystem() {
    // The update stays scheduled: live particles finish, and the update force-stops the technique once
    // none is left.
    _state = State::Stopped;
    forEachChildTechnique(this, [](NBParticleSystem3D* child) { child->stopParticleSystem(); });
}

// Leaves _state as it is and does not reach child techniques; stopParticleSystem does both of
// those. The components hear of the stop while they are still prepared, because unPrepared comes
// last.
void NBParticleSystem3D::forceStopParticleSystem() {
    if (NBRender* render = getRender()) {
        render->notifyStop();
    }
    for (NBObserver* observer : NBRefSnapshot<NBObserver>(_observers)) {
        observer->notifyStop();
    }
    for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
        emitter->notifyStop();
    }
    for (Particle3DAffector* affector : NBRefSnapshot<Particle3DAffector>(_affectors)) {
        static_cast<NBAffector*>(affector)->notifyStop();
    }
    unscheduleUpdate();
    unPrepared();
}

void NBParticleSystem3D::pauseParticleSystem() {
    // A technique that is already stopped stays stopped, so a later resume does not set it
    // running. Its children are still visited, as each has a state of its own.
    if (_state == State::Running) {
        for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
            emitter->notifyPause();
        }
        for (Particle3DAffector* affector : NBRefSnapshot<Particle3DAffector>(_affectors)) {
            static_cast<NBAffector*>(affector)->notifyPause();
        }
        _state = State::Paused;
    }
    forEachChildTechnique(this, [](NBParticleSystem3D* child) { child->pauseParticleSystem(); });
}

void NBParticleSystem3D::resumeParticleSystem() {
    // Only a technique that a pause really took from Running gets its components told; for one
    // that is running or stopped this step does nothing.
    if (_state == State::Paused) {
        for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
            emitter->notifyResume();
        }
        for (Particle3DAffector* affector : NBRefSnapshot<Particle3DAffector>(_affectors)) {
            static_cast<NBAffector*>(affector)->notifyResume();
        }
        _state = State::Running;
    }
    forEachChildTechnique(this, [](NBParticleSystem3D* child) { child->resumeParticleSystem(); });
}

// Opens a fresh budget for the technique on which preparation begins. Clones made on the way go
// through prepareWithin with the same budget, so the limit covers the whole tree and not each
// technique apart.
void NBParticleSystem3D::prepared() {
    RecordBudget budget;
    prepareWithin(&budget);
}

void NBParticleSystem3D::prepareWithin(RecordBudget* budget) {
    if (!_isPrepared) {
        if (NBRender* render = getRender()) {
            render->prepare();
        }
        for (NBBehaviour* behaviourTemplate : NBRefSnapshot<NBBehaviour>(_behaviourTemplates)) {
            behaviourTemplate->prepare();
        }
        for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
            emitter->prepare();
        }
        for (Particle3DAffector* affector : NBRefSnapshot<Particle3DAffector>(_affectors)) {
            static_cast<NBAffector*>(affector)->prepare();
        }
        // A restart finds this flag still set and skips the making of records, so quotas or
        // behaviour templates changed after the first preparation do not alter the existing
        // records.
        if (!_isPoolPrepared) {
            makeRecords(budget);
            _isPoolPrepared = true;
        }
        _isPrepared = true;
        // The int's value means nothing; only ownership counts. A new object per preparation keeps
        // weak pointers from an earlier run expired.
        _particleLifetime = std::make_shared<int>(0);
        _timeElapsedSinceStart = 0.0f;
        _lastPosition = getDerivedPosition();
        if (_parentParticleSystem) {
            // The parent's value replaces the technique's own at each new preparation, so one set
            // directly on a child technique lasts only until then.
            _scaleVelocity = _parentParticleSystem->getScaleVelocity();
        }
    }
    // Outside the block above on purpose: a node rescaled after preparation passes its new scale
    // on at the next call.
    if (!_emitters.empty()) {
        notifyRescaled(getDerivedScale());
    }
}

// With one record left, the first call returns true and leaves 0, the second logs and returns
// false, and later calls return false silently. The flag sits in the budget, so a tree of clones
// logs once and not once per clone.
bool NBParticleSystem3D::takeRecord(RecordBudget* budget) {
    if (budget->remaining > 0) {
        --budget->remaining;
        return true;
    }
    if (!budget->reported) {
        budget->reported = true;
        log("nimbus: technique '%s': the particle records of a technique with its emitted clones reached "
            "their most (%u): no more are made",
            getName().c_str(), kMaxRecordsWithClones);
    }
    return false;
}

// Emitted pools are filled before the visual pool, so clones draw on the budget first. With
// default quotas and one emitter that emits a plain technique, this takes 10 technique records, 10
// x 500 visual records in the clones and 500 of its own: 5510 in all.
void NBParticleSystem3D::makeRecords(RecordBudget* budget) {
    // Limits the number of records made and leaves the quota itself unchanged. A visual quota of
    // 100000 logs a line and gives 65536; one of 500 passes through.
    const auto capped = [this](unsigned int quota, unsigned int cap, const char* what) {
        if (quota > cap) {
            log("nimbus: technique '%s': %s %u is above %u: %u records are made", getName().c_str(), what,
                quota, cap, cap);
            return cap;
        }
        return quota;
    };
    for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
        Ref* entity = emitter->getEmitsEntityPtr();
        // An emitter without an entity needs no pool of its own here.
        if (entity == nullptr) {
            continue;
        }
        if (emitter->getEmitsType() == NBParticle3D::ParticleType::Technique) {
            auto* prototype = static_cast<NBParticleSystem3D*>(entity);
            // The pool is keyed by the prototype's name and created on first use. Emitters whose
            // prototypes share a name fill the same pool, each adding up to its full quota.
            ParticlePool& pool = _emittedTechniquePools[prototype->getName()];
            const unsigned int quota =
                capped(_emittedTechniqueQuota, kMaxEmittedPoolRecords, "emitted technique quota");
            // The quota is tested first, so leaving the loop at the quota does not use up a record
            // of the budget.
            for (unsigned int i = 0; i < quota && takeRecord(budget); ++i) {
                NBParticleSystem3D* copy = prototype->clone();
                auto* record = copy ? new (std::nothrow) NBParticle3D() : nullptr;
                // Covers a failed clone and a failed allocation alike. The copy has not been
                // retained yet, so nothing has to be undone, and the records made so far stay
                // usable.
                if (record == nullptr) {
                    break;
                }
                // The record's hold on the clone, given back in deleteRecords.
                copy->retain();
                copy->_prototype = prototype;
                // Both links are in place before the copy prepares below, so isInEmissionChain
                // already sees the way up from it.
                copy->_emittingTechnique = this;
                record->particleType = NBParticle3D::ParticleType::Technique;
                record->entity = copy;
                record->copyBehaviours(_behaviourTemplates);
                pool.addFree(record);
                // Recursion: the clone fills its own pools from what is left of the same budget.
                copy->prepareWithin(budget);
            }
        } else if (emitter->getEmitsType() == NBParticle3D::ParticleType::Emitter) {
            auto* prototype = static_cast<NBEmitter*>(entity);
            ParticlePool& pool = _emittedEmitterPools[prototype->getName()];
            const unsigned int quota =
                capped(_emittedEmitterQuota, kMaxEmittedPoolRecords, "emitted emitter quota");
            for (unsigned int i = 0; i < quota && takeRecord(budget); ++i) {
                NBEmitter* copy = prototype->clone();
                auto* record = copy ? new (std::nothrow) NBParticle3D() : nullptr;
                if (record == nullptr) {
                    break;
                }
                copy->retain();
                record->particleType = NBParticle3D::ParticleType::Emitter;
                record->entity = copy;
                record->copyBehaviours(_behaviourTemplates);
                pool.addFree(record);
            }
        }
    }
    const unsigned int quota = capped(_particleQuota, kMaxVisualRecords, "particle quota");
    for (unsigned int i = 0; i < quota && takeRecord(budget); ++i) {
        auto* record = new (std::nothrow) NBParticle3D();
        if (record == nullptr) {
            break;
        }
        // These records keep the defaults, kind Visual and a null entity.
        record->copyBehaviours(_behaviourTemplates);
        _particlePool.addFree(record);
    }
}

void NBParticleSystem3D::unPrepared() {
    // Makes repeated calls harmless: the destructor and forceStopParticleSystem may both get here
    // without unpreparing the components twice.
    if (!_isPrepared) {
        return;
    }
    if (NBRender* render = getRender()) {
        render->unPrepare();
    }
    for (NBBehaviour* behaviourTemplate : NBRefSnapshot<NBBehaviour>(_behaviourTemplates)) {
        behaviourTemplate->unPrepare();
    }
    for (NBEmitter* emitter : NBRefSnapshot<NBEmitter>(_emitters)) {
        if (emitter->isEnabled()) {
            emitter->unPrepare();
        }
    }
    for (Particle3DAffector* affector : NBRefSnapshot<Particle3DAffector>(_affectors)) {
        if (affector->isEnabled()) {
            static_cast<NBAffector*>(affector)->unPrepare();
        }
    }
    // Dropped before the particles go back, so holders of a weak pointer see it expired by the
    // time the records are free for reuse.
    _particleLifetime.reset();
    forEachPool([](ParticlePool& pool, NBParticle3D::ParticleType kind) {
        // Walked before releaseAll, which takes the records off the active list. The records and
        // their clones are kept for the next run.
        for (Particle3D* record : pool.getActiveDataList()) {
            if (kind == NBParticle3D::ParticleType::Emitter) {
                emitterOf(record)->unPrepare();
            } else if (kind == NBParticle3D::ParticleType::Technique) {
                techniqueOf(record)->unPrepared();
            }
        }
        pool.releaseAll();
    });
    _isPrepared = false;
}

void NBParticleSystem3D::copyAttributesTo(NBParticleSystem3D* system) {
    // Copying onto itself would first delete the very components that are to be copied.
    if (system == nullptr || system == this) {
        return;
    }
    // The target's components and records are removed before new ones are added. Otherwise its old
    // components would stay beside the copies, and its old records would keep behaviours cloned
    // from templates it no longer has.
    system->removeAllEmitters();
    system->removeAllAffectors();
    system->removeAllObservers();
    system->removeAllBehaviourTemplates();
    system->clearListeners();
    system->deleteAllRecords();
    // Its records are gone: the copy makes them again at its next preparation, and so emits again.
    system->_isPoolPrepared = false;

    system->setName(getName());
    // Just the value is taken over: no component is told and no update is scheduled here.
    system->_state = _state;
    NBRender* render = getRender();
    system->setRender(render ? render->clone() : nullptr);
    system->_particleQuota = _particleQuota;
    system->_blendFunc = _blendFunc;
    system->_keepLocal = _keepLocal;
    system->_isEnabled = _isEnabled;
    for (Particle3DAffector* member : _affectors) {
        auto* affector = static_cast<NBAffector*>(member);
        // A null copy drops that one component, and the rest are still copied.
        if (NBAffector* copy =
                copyByTypeWord(affector, affector->getAffectorType(), NBAffectorManager::Instance(),
                               &NBAffectorManager::createAffector, "technique", getName(), "affector")) {
            system->addAffector(copy);
        }
    }
    for (NBEmitter* emitter : _emitters) {
        if (NBEmitter* copy =
                copyByTypeWord(emitter, emitter->getEmitterType(), NBEmitterManager::Instance(),
                               &NBEmitterManager::createEmitter, "technique", getName(), "emitter")) {
            system->addEmitter(copy);
        }
    }
    for (NBObserver* observer : _observers) {
        if (NBObserver* copy =
                copyByTypeWord(observer, observer->getObserverType(), NBObserverManager::Instance(),
                               &NBObserverManager::createObserver, "technique", getName(), "observer")) {
            system->addObserver(copy);
        }
    }
    for (NBBehaviour* behaviourTemplate : _behaviourTemplates) {
        // No null check is needed, since adopt refuses null.
        system->addBehaviourTemplate(behaviourTemplate->clone());
    }
    system->_emittedEmitterQuota = _emittedEmitterQuota;
    system->_emittedTechniqueQuota = _emittedTechniqueQuota;
    // Only the flag is cleared. Calling unPrepared at this point would reach the freshly copied
    // components, not those that were prepared.
    system->_isPrepared = false;
    system->_scaleVelocity = _scaleVelocity;
    system->_defaultWidth = _defaultWidth;
    system->_defaultHeight = _defaultHeight;
    system->_defaultDepth = _defaultDepth;
    system->_maxVelocity = _maxVelocity;
    system->_maxVelocitySet = _maxVelocitySet;
    system->_materialName = _materialName;
    system->_markedForEmission = _markedForEmission;
    system->_parentParticleSystem = _parentParticleSystem;
}

// Goes down the whole subtree, as each child's clone copies its own child techniques. A child that
// can't be cloned is left out; children that are not techniques are not copied. The links
// _prototype and _emittingTechnique stay null, because makeRecords alone sets them.
NBParticleSystem3D* NBParticleSystem3D::clone() {
    NBParticleSystem3D* system = create();
    if (system == nullptr) {
        return nullptr;
    }
    copyAttributesTo(system);
    forEachChildTechnique(this, [system](NBParticleSystem3D* child) {
        if (NBParticleSystem3D* copy = child->clone()) {
            system->addChild(copy);
        }
    });
    return system;
}

void NBParticleSystem3D::addEmitter(NBEmitter* emitter) {
    adopt(&_emitters, emitter, this);
}

// The list lives in the base class and holds base pointers. Accepting only NBAffector here is what
// the static_casts over _affectors in this file rely on.
void NBParticleSystem3D::addAffector(NBAffector* affector) {
    ParticleSystem3D::addAffector(affector);
}

void NBParticleSystem3D::addObserver(NBObserver* observer) {
    adopt(&_observers, observer, this);
}

void NBParticleSystem3D::addBehaviourTemplate(NBBehaviour* behaviourTemplate) {
    adopt(&_behaviourTemplates, behaviourTemplate, this);
}

void NBParticleSystem3D::addListener(NBListener* listener) {
    if (listener == nullptr ||
        std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end()) {
        return;
    }
    _listeners.push_back(listener);
    // The link is kept on both sides, so that either end can take itself off the other. Whoever
    // changes _listeners must change this list as well.
    listener->_joinedTechniques.push_back(this);
}

void NBParticleSystem3D::removeListener(NBListener* listener) {
    const auto found = std::find(_listeners.begin(), _listeners.end(), listener);
    if (found == _listeners.end()) {
        return;
    }
    _listeners.erase(found);
    // The early return above means this runs only for a listener that was really in the list, so
    // the two sides stay matched.
    forgetTechnique(listener, this);
}

void NBParticleSystem3D::forgetTechnique(NBListener* listener, const NBParticleSystem3D* technique) {
    std::vector<NBParticleSystem3D*>& joined = listener->_joinedTechniques;
    // At most one entry can match, as addListener refuses duplicates. The technique is compared
    // and never followed.
    const auto found = std::find(joined.begin(), joined.end(), technique);
    if (found != joined.end()) {
        joined.erase(found);
    }
}

void NBParticleSystem3D::clearListeners() {
    std::vector<NBListener*> listeners;
    // Unlike components, listeners were not retained, so they are unlinked and not released.
    listeners.swap(_listeners);
    for (NBListener* listener : listeners) {
        forgetTechnique(listener, this);
    }
}

NBEmitter* NBParticleSystem3D::getEmitter(const std::string& name) const {
    return findByName(_emitters, name);
}

// Has its own loop because findByName would return the base type held in the list.
NBAffector* NBParticleSystem3D::getAffector(const std::string& name) const {
    for (Particle3DAffector* member : _affectors) {
        auto* affector = static_cast<NBAffector*>(member);
        if (affector->getName() == name) {
            return affector;
        }
    }
    return nullptr;
}

NBObserver* NBParticleSystem3D::getObserver(const std::string& name) const {
    return findByName(_observers, name);
}

void NBParticleSystem3D::removeAllEmitters() {
    releaseAll(&_emitters, this);
}

void NBParticleSystem3D::removeAllAffectors() {
    ParticleSystem3D::removeAllAffectors();
}

void NBParticleSystem3D::removeAllObservers() {
    releaseAll(&_observers, this);
}

void NBParticleSystem3D::removeAllBehaviourTemplates() {
    releaseAll(&_behaviourTemplates, this);
}

void NBParticleSystem3D::setRender(NBRender* render) {
    ParticleSystem3D::setRender(render);
}

NBRender* NBParticleSystem3D::getRender() const {
    // Holds because setRender takes only an NBRender; a null render stays null.
    return static_cast<NBRender*>(_render);
}

// A technique marked for emission is placed by its own transform and not by a parent node, since
// the clones in the pools have none. The mark is copied with the other attributes, so clones of a
// marked prototype take this path too.
Vec3 NBParticleSystem3D::getDerivedPosition() const {
    if (_markedForEmission) {
        return getPosition3D();
    }
    Vec3 translation;
    getNodeToWorldTransform().getTranslation(&translation);
    return translation;
}

Quaternion NBParticleSystem3D::getDerivedOrientation() const {
    if (_markedForEmission) {
        return getRotationQuat();
    }
    Quaternion rotation;
    getNodeToWorldTransform().getRotation(&rotation);
    return rotation;
}

// For a technique scaled by 2 under a system scaled by 3, the node-to-world scale is 6; marked for
// emission, it is 2.
Vec3 NBParticleSystem3D::getDerivedScale() const {
    if (_markedForEmission) {
        return Vec3(getScaleX(), getScaleY(), getScaleZ());
    }
    Vec3 scale;
    getNodeToWorldTransform().getScale(&scale);
    return scale;
}

// Say A emits B and B's clone b emits C, whose clone is c. From c the walk compares c and C, then
// b and B, then A, so asking for B or A gives true. An unrelated technique runs the walk to its
// null end and gives false.
bool NBParticleSystem3D::isInEmissionChain(const NBParticleSystem3D* technique) const {
    for (const NBParticleSystem3D* link = this; link != nullptr; link = link->_emittingTechnique) {
        if (link == technique || link->_prototype == technique) {
            return true;
        }
    }
    return false;
}

const ParticlePool* NBParticleSystem3D::getEmittedEmitterPool(const std::string& name) const {
    // Uses find and not operator[], so that asking for an unknown name does not create an empty
    // pool. A returned pointer stays valid until deleteAllRecords clears the map.
    const auto found = _emittedEmitterPools.find(name);
    return found == _emittedEmitterPools.end() ? nullptr : &found->second;
}

const ParticlePool* NBParticleSystem3D::getEmittedTechniquePool(const std::string& name) const {
    const auto found = _emittedTechniquePools.find(name);
    return found == _emittedTechniquePools.end() ? nullptr : &found->second;
}

void NBParticleSystem3D::setMaxVelocity(float maxVelocity) {
    _maxVelocity = maxVelocity;
    // A separate flag, so that even a limit equal to the default of 9999 counts as set.
    _maxVelocitySet = true;
}

} // namespace tessel
