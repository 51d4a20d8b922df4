// The player's whole saved progress: the current record the game reads and changes, the record as last
// loaded or saved, and the rules of the few operations with rules (currencies, stamina, owned counts,
// experience, box slots). `saveAll` writes only what differs between the two, in one transaction.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "data/OwnedListeners.h"
#include "data/SaveRecord.h"

class KeyValueStore;

class UserData {
public:
    /// The main menu's refreshes; empty while no main menu exists.
    struct MenuHooks {
        std::function<void()> refreshTopBar;
        std::function<void(bool)> setTiliFullMarkVisible;
        std::function<void()> refreshTeamAttributes;
        std::function<void(int character)> refreshCharacter;
    };
    /// Hears each gold gain (a positive amount) after it is added.
    using GoldGainListener = std::function<void(int32_t amount)>;
    /// Wires an instance that getInstance has just made, before its load.
    using InstanceSetup = std::function<void(UserData& data)>;
    /// Experience a character needs at a level to reach the next (the character level table).
    using LevelExpNeed = std::function<int32_t(int character, int level)>;

    static constexpr int kMaxLevel = 49;
    static constexpr int32_t kTiliCap = 50;

    /// The process's save data over the encrypted store at the writable folder's "test.db"; made and
    /// loaded on first use.
    static UserData* getInstance();
    /// The instance when there is one; never makes it.
    static UserData* existingInstance();
    /// Drops the process's instance (a new run or a test); the next getInstance loads again.
    static void destroyInstance();
    /// Runs on every instance getInstance makes from now on: the composition root wires the managers
    /// that listen to the save data here, so that a new run's instance is wired too. Empty: none.
    static void setInstanceSetup(InstanceSetup setup);

    /// Save data over the given store and file; nothing is loaded until loadAll.
    UserData(KeyValueStore& store, std::string databasePath);
    /// Drops saves still held (a run ending before their commit).
    ~UserData();
    UserData(const UserData&) = delete;
    UserData& operator=(const UserData&) = delete;

    /// Reads every value of the record (absent keys: their defaults) and closes the store. False when
    /// the store could not be opened or read: the record then holds the defaults.
    bool loadAll();
    /// Whether the last load read the store (a first-run grant must not run over an unreadable save).
    bool loadSucceeded() const { return _loadSucceeded; }
    /// Whether the last load failed: until the player starts a fresh game nothing is written over the
    /// save, so that the file stays as it was for a later attempt or a rescue.
    bool loadFailed() const { return _loadFailed; }
    /// After a failed load: moves the save file (and its journal or log) aside, byte for byte, under the name
    /// `damagedSavePath` gives, and starts on a fresh record that saves again. False (logged) when there
    /// was no failed load or the file cannot be moved; saving then stays refused.
    bool startFreshGame();
    /// Where startFreshGame puts the save file: "<path>.damaged", or "<path>.damaged-<n>" for the first
    /// n from 2 that names no file yet.
    static std::string damagedSavePath(const std::string& databasePath);

    /// Writes every value that differs from the saved copy in one transaction and, when it commits,
    /// takes them as saved; a failure answers false and leaves them to the next save. With nothing to
    /// write the store is not opened (true). After a failed load it writes nothing and answers false.
    /// Closes the store at the end when asked.
    bool saveAll(bool close);
    void closeStorage();
    /// Runs the body's writes and saves as one transaction of the store, closing it at the end: all of
    /// them land together, or (the body answering false, a write or the commit failing) none does and
    /// the record returns to what it held before. Inside, saves write into the open transaction and
    /// keep the store open. False when nothing landed; refused (false) after a failed load. Inside held
    /// saves it joins them: its writes land with theirs.
    bool runInOneTransaction(const std::function<bool()>& body);

    /// Holds every save and single write from now on in one transaction of the store, across frames if
    /// need be, until commitHeldSaves: what belongs together (a fight's whole outcome, a grant) reaches
    /// the disk whole, with one sync, or not at all. The transaction starts with the first write (a
    /// store that cannot start one fails that write and the commit); closes wait for the commit. True
    /// when held (also when already held); false (logged) after a failed load or inside
    /// runInOneTransaction.
    bool holdSaves();
    bool holdsSaves() const { return _held; }
    /// Saves what changed, commits the held transaction and closes the store; true with nothing held.
    /// False (logged) when the commit fails: nothing of it was kept, the record's changes stay pending
    /// for the next save, and the single writes are lost with it.
    bool commitHeldSaves();
    /// Rolls the held transaction back (a run ending half-way); the record keeps its changes pending.
    void dropHeldSaves();

    /// Holds the saves of a scope (one grant, say) and commits them at its end; inside saves held
    /// already it joins them, and their commit keeps its writes.
    class HeldSaves {
    public:
        explicit HeldSaves(UserData& data) : _data(data), _owns(!data.holdsSaves() && data.holdSaves()) {}
        ~HeldSaves() {
            if (_owns) {
                _data.commitHeldSaves();
            }
        }
        HeldSaves(const HeldSaves&) = delete;
        HeldSaves& operator=(const HeldSaves&) = delete;

    private:
        UserData& _data;
        bool _owns;
    };

    SaveRecord& current() { return _current; }
    const SaveRecord& saved() const { return _saved; }

    // Single values straight through the store (opened on demand).
    int32_t getIntItem(const std::string& key, int32_t defaultValue);
    bool setIntItem(const std::string& key, int32_t value);
    std::string getStringItem(const std::string& key);
    bool getBoolItem(const std::string& key, bool defaultValue);
    bool setBoolItem(const std::string& key, bool value);

    int32_t getFirstEnterGame(bool close);
    bool setFirstEnterGame(int32_t value, bool close);

    int32_t getGold() const;
    int32_t getCrystal() const;
    /// Adds (negative: pays), saturating at the 32-bit range; a gain is told to the gold-gain listeners.
    void addGold(int32_t amount);
    void addCrystal(int32_t amount);
    /// A gain that crosses the cap of 50 from at or below stops at 50; spending is never capped.
    void addTili(int32_t amount);
    /// Adds to a currency, stamina or an owned count, then saves (closing when asked).
    bool addItem(const std::string& key, int32_t count, bool close);
    /// An owned count from the store; gold and crystals from memory.
    int32_t getItemCount(const std::string& key, bool close);

    int32_t isSkillEquip(int character, int skillId, bool close);
    bool setSkillEquip(int character, int skillId, bool on, bool close);

    /// By weapon item id (500..549); other ids answer 0 and change nothing (logged).
    int32_t getWeaponConfig(int weaponId) const;
    void setWeaponConfig(int weaponId, int32_t value);

    int32_t getPlayerExp(int character) const;
    int32_t getPlayerLv(int character) const;
    void setPlayerLv(int character, int32_t level);
    /// Adds experience, raising levels while it covers the level's need (up to level 49, past which it
    /// keeps growing); true when a level was gained. Needs the level table (setLevelExpNeed). No save.
    bool addPlayerExp(int character, int32_t amount);

    void setMaxPos(int32_t position);
    void setNeedGuide(bool need);
    /// Puts the box into the first empty slot of four; false when all are taken. No save.
    bool addBoxLayerType(int32_t type, int32_t level);
    void nextWeekRepeatRewardIdx();

    /// An entry of the activity map ("moonactivity" / "guoqingactivity", 0..3); others answer 0 and
    /// are not stored (logged).
    int32_t getActivityRewardGet(const std::string& activity, int index) const;
    void setActivityRewardGet(const std::string& activity, int index, int32_t value);

    /// Registers the owner's listener of gold gains (the achievement tracker counts them); it is called
    /// while the returned handle lives.
    [[nodiscard]] ListenerHandle addGoldGainListener(const void* owner, GoldGainListener listener);

    void setMenuHooks(MenuHooks hooks) { _menu = std::move(hooks); }
    void setLevelExpNeed(LevelExpNeed need) { _levelExpNeed = std::move(need); }

private:
    bool openStore();
    /// openStore for a write; inside held saves it starts their transaction first.
    bool openStoreForWrite();
    /// A single write's result; a failed one inside a transaction fails the whole transaction.
    bool noteWrite(bool written);
    void closeIfAsked(bool close);
    /// False, logged, after a failed load: the one guard of every write to the store.
    /// `key` names a single write; null stands for a save.
    bool mayWrite(const std::string* key) const;
    void resetToDefaults();
    static bool validCharacter(int character, const char* what);

    KeyValueStore& _store;
    std::string _databasePath;
    SaveRecord _current{};
    SaveRecord _saved{};
    std::map<std::string, int32_t> _activity;
    std::map<std::string, int32_t> _savedActivity;
    bool _loadSucceeded = false;
    bool _loadFailed = false;
    // Set while runInOneTransaction runs: saves neither begin nor commit nor close, and a failed write
    // marks the whole transaction failed.
    bool _inTransaction = false;
    bool _transactionFailed = false;
    // Set between holdSaves and its commit (which also sets _inTransaction), with the saved copy as the
    // store held it before, for a commit that fails.
    bool _held = false;
    SaveRecord _heldSaved{};
    std::map<std::string, int32_t> _heldSavedActivity;
    MenuHooks _menu;
    LevelExpNeed _levelExpNeed;
    OwnedListeners<int32_t> _goldGainListeners;
};
