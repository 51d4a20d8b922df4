/*
 * Keeps the save record in memory and writes its changes to a key-value store. The game reads and
 * changes _current and _activity; _saved and _savedActivity mirror what was last written, and
 * saveAll writes the differences. Items outside the record go straight to the store through
 * getIntItem and setIntItem. Writes commit singly, together for a runInOneTransaction body, or
 * together between holdSaves and commitHeldSaves. After a failed load saving is refused until
 * startFreshGame or a later good load clears the flag.
 */
#include "data/UserData.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/Macros.h"
#include "base/TextJoin.h"
#include "data/SaveKeys.h"
#include "platform/FileUtils.h"
#include "storage/KeyValueStore.h"

using tessel::log;

namespace {

UserData* s_instance = nullptr;
UserData::InstanceSetup s_instanceSetup;

const char* const kGoldKey = "itemid_good_gold";
const char* const kCrystalKey = "itemid_good_crystal";
const char* const kTiliKey = "key_tili_num";

// The record keeps gold and crystal as text, so a sum goes from text to number and back: "100" and
// 50 give "150".
std::string addToAmount(const std::string& text, int32_t amount) {
    return std::to_string(addSaturating(parseSaveInt(text), amount));
}

} // namespace

UserData* UserData::getInstance() {
    if (!s_instance) {
        // The instance exists before the load, so that code reached from the load already finds it.
        s_instance = new UserData(KeyValueStore::local(),
                                  tessel::FileUtils::getInstance()->getWritablePath() + "test.db");
        // Runs between construction and load, so whatever the setup installs is in place before
        // loadAll reads anything.
        if (s_instanceSetup) {
            s_instanceSetup(*s_instance);
        }
        s_instance->loadAll();
    }
    return s_instance;
}

// Unlike getInstance, creates and loads nothing; null until the first getInstance and again after
// destroyInstance.
UserData* UserData::existingInstance() {
    return s_instance;
}

void UserData::destroyInstance() {
    if (s_instance) {
        // Held saves go first: closeStorage does nothing while a transaction is open. Changes in
        // the record that were not saved are lost here.
        s_instance->dropHeldSaves();
        s_instance->closeStorage();
    }
    delete s_instance;
    s_instance = nullptr;
}

// Takes effect at the next creation; an instance that already exists is not set up again.
// destroyInstance leaves the setup in place.
void UserData::setInstanceSetup(InstanceSetup setup) {
    s_instanceSetup = std::move(setup);
}

ListenerHandle UserData::addGoldGainListener(const void* owner, GoldGainListener listener) {
    return _goldGainListeners.add(owner, "", std::move(listener));
}

UserData::UserData(KeyValueStore& store, std::string databasePath)
    : _store(store), _databasePath(std::move(databasePath)) {
    resetToDefaults();
}

UserData::~UserData() {
    dropHeldSaves();
}

// Also creates the entries of _activity: loadAll, saveAll and the activity accessors work only on
// keys that exist in it. Since the saved copies are made equal at the end, saveAll writes no
// default until the game changes it.
void UserData::resetToDefaults() {
    for (const SaveKey& key : saveKeys()) {
        for (int i = 0; i < key.valueCount(); ++i) {
            setSaveDefault(key, i, _current);
        }
    }
    for (const char* name : saveActivityNames()) {
        for (int i = 0; i < kSaveActivityIndexCount; ++i) {
            _activity[saveActivityKey(name, i)] = 0;
        }
    }
    _saved = _current;
    _savedActivity = _activity;
}

bool UserData::openStore() {
    if (!_store.isOpen()) {
        _store.open(_databasePath);
    }
    return _store.isUsable();
}

// The way to the store for writes; reads use openStore and so never start the held transaction.
bool UserData::openStoreForWrite() {
    if (!openStore()) {
        return false;
    }
    // Held saves start their transaction with their first write: a hold with nothing to write costs
    // neither an open nor a commit.
    if (_held && !_inTransaction) {
        if (!_store.begin(true)) {
            log("save: cannot hold the saves on '%s' in one transaction", _databasePath.c_str());
            // noteWrite records a loss only inside a transaction, and none has begun here, so the
            // flag is set by hand; commitHeldSaves then reports failure.
            _transactionFailed = true;
            return false;
        }
        _inTransaction = true;
    }
    return true;
}

// Lets a caller ignore the answer of setIntItem: if a runInOneTransaction body drops a false from
// it, the flag still makes the whole transaction roll back.
bool UserData::noteWrite(bool written) {
    // Inside a transaction one lost write loses them all: it must not commit without it.
    _transactionFailed = _transactionFailed || (_inTransaction && !written);
    return written;
}

void UserData::closeIfAsked(bool close) {
    if (close) {
        closeStorage();
    }
}

// A hold that has written nothing yet has no transaction, so the store may close during it; the
// next access opens it again.
void UserData::closeStorage() {
    // Closing would end the open transaction half-way; runInOneTransaction closes at its end.
    if (_inTransaction) {
        return;
    }
    if (_store.isOpen()) {
        _store.close();
    }
}

// The key only shapes the message; null stands for a save of the whole record.
bool UserData::mayWrite(const std::string* key) const {
    if (_loadFailed) {
        const std::string what = key ? tessel::joinText("writing '", *key, "'") : std::string("saving");
        log("save: %s refused: the save '%s' could not be read and is not written over", what.c_str(),
            _databasePath.c_str());
        return false;
    }
    return true;
}

namespace {

// Whether anything (a dangling link included) has the name, or it cannot be told.
bool nameTaken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Moves without ever replacing what has the new name.
bool renameKeepingBoth(const std::string& from, const std::string& to) {
    // The kernel tests the new name and renames in one step, so a file that appears in between is
    // not replaced either.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

} // namespace

// Tries ".damaged", then ".damaged-2" and so on up to ".damaged-999". The last candidate is
// returned without a test, which is why the caller moves the file with a rename that refuses a
// taken name.
std::string UserData::damagedSavePath(const std::string& databasePath) {
    std::string candidate = databasePath + ".damaged";
    // Bounded: a folder that cannot be searched answers "taken" for every name.
    for (int n = 2; n < 1000 && nameTaken(candidate); ++n) {
        candidate = databasePath + ".damaged-" + std::to_string(n);
    }
    return candidate;
}

// Sets the unreadable save aside and starts from defaults. Nothing is reset and the refusal to
// save stays until the moves have succeeded, so after a false the call can be tried again.
bool UserData::startFreshGame() {
    TS_FAIL_IF(!_loadFailed, false, "save: a fresh game over '%s' needs a failed load first",
               _databasePath.c_str());
    // The store must let go of the file before it is renamed.
    closeStorage();
    if (!_databasePath.empty() && nameTaken(_databasePath)) {
        const std::string aside = damagedSavePath(_databasePath);
        // A rename keeps every byte; it never replaces an earlier damaged save.
        if (!renameKeepingBoth(_databasePath, aside)) {
            log("save: cannot move the unreadable save '%s' aside to '%s': %s; saving stays refused",
                _databasePath.c_str(), aside.c_str(), std::strerror(errno));
            return false;
        }
        // A journal or a log belongs to its database: it goes with it, or it would be played into the new
        // one.
        for (const char* suffix : {"-journal", "-wal"}) {
            const std::string journal = _databasePath + suffix;
            if (nameTaken(journal) && !renameKeepingBoth(journal, aside + suffix)) {
                log("save: cannot move '%s' aside: %s; saving stays refused", journal.c_str(),
                    std::strerror(errno));
                // If the "-wal" move failed, the journal may have moved already. It goes back
                // before the database does, so that the database is not under its old name without
                // its journal.
                if (nameTaken(aside + "-journal")) {
                    renameKeepingBoth(aside + "-journal", _databasePath + "-journal");
                }
                renameKeepingBoth(aside, _databasePath);
                return false;
            }
        }
        log("save: the unreadable save is kept as '%s'; a fresh game starts", aside.c_str());
    }
    resetToDefaults();
    // Clearing the flag is what makes mayWrite accept saves again; the next open then uses the
    // freed name.
    _loadFailed = false;
    _loadSucceeded = true;
    return true;
}

// Fills the record from the store in one pass and closes it again. Success and failure both end
// with the saved copies equal to the current ones, so a later saveAll finds only what changed
// since.
bool UserData::loadAll() {
    _loadSucceeded = false;
    _loadFailed = false;
    bool ok = openStore();
    // One read transaction: a consistent snapshot, and page 1 read once instead of once per value.
    if (ok) {
        ok = _store.begin(false);
    }
    std::string text;
    for (const SaveKey& key : saveKeys()) {
        for (int i = 0; i < key.valueCount(); ++i) {
            QxReadResult read = QxReadResult::Absent;
            if (ok) {
                // An absent key is no error: it is decoded from null and reading goes on. Only
                // Failed turns ok false, and with it the whole load.
                read = _store.readItem(key.keyText(i), text);
                // After the first failed read the rest keep their defaults: one error, not hundreds.
                ok = read != QxReadResult::Failed;
            }
            decodeSaveValue(key, i, read == QxReadResult::Found ? &text : nullptr, _current);
        }
    }
    for (auto& [activityKey, value] : _activity) {
        QxReadResult read = QxReadResult::Absent;
        if (ok) {
            read = _store.readItem(activityKey, text);
            ok = read != QxReadResult::Failed;
        }
        // Activity values have no default of their own: absent, empty and unread all give 0.
        value = read == QxReadResult::Found && !text.empty() ? parseSaveInt(text) : 0;
    }
    // Asks the store and not ok, since after a failed read the read transaction may still be open
    // and has to end before the close.
    if (_store.isUsable()) {
        _store.commit();
    }
    _saved = _current;
    _savedActivity = _activity;
    closeStorage();
    _loadSucceeded = ok;
    _loadFailed = !ok;
    if (!ok) {
        log("save: the save data could not be read; playing on defaults, and nothing is saved over it");
    }
    return ok;
}

// Collects the values that differ from the saved copy, then writes them into the open transaction
// or into one of its own. `close` asks for the store to be closed afterwards, also when there was
// nothing to write or the save was refused.
bool UserData::saveAll(bool close) {
    if (!mayWrite(nullptr)) {
        closeIfAsked(close);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> changes;
    for (const SaveKey& key : saveKeys()) {
        for (int i = 0; i < key.valueCount(); ++i) {
            // Compared with the last written value, not tracked by change: gold that goes from
            // "100" to "150" and back between two saves is not written.
            if (saveValueDiffers(key, i, _current, _saved)) {
                changes.emplace_back(key.keyText(i), encodeSaveValue(key, i, _current));
            }
        }
    }
    for (const auto& [activityKey, value] : _activity) {
        const auto saved = _savedActivity.find(activityKey);
        if (saved != _savedActivity.end() && saved->second != value) {
            changes.emplace_back(activityKey, std::to_string(value));
        }
    }
    // Nothing to write needs no store: opening one reads its schema through the page cipher, the
    // greater part of a save that the game runs after nearly every change.
    if (changes.empty()) {
        closeIfAsked(close);
        return true;
    }
    if (!openStoreForWrite()) {
        closeIfAsked(close);
        return false;
    }
    // Joins the transaction of a hold or of runInOneTransaction, whose owner commits and closes,
    // so `close` has no effect here.
    if (_inTransaction) {
        bool written = true;
        for (size_t c = 0; written && c < changes.size(); ++c) {
            written = _store.setItem(changes[c].first, changes[c].second);
        }
        // The saved copy moves on now; a rollback of the whole transaction puts it back.
        _transactionFailed = _transactionFailed || !written;
        if (written) {
            _saved = _current;
            _savedActivity = _activity;
        }
        return written;
    }
    // Without an outer transaction the changes get their own, so that the store takes all of them
    // or none; the loop stops at the first failed write.
    bool ok = _store.begin(true);
    for (size_t c = 0; ok && c < changes.size(); ++c) {
        ok = _store.setItem(changes[c].first, changes[c].second);
    }
    if (ok) {
        ok = _store.commit();
    } else {
        _store.rollback();
    }
    // Only a committed save becomes the saved copy; a failed one is tried again next time.
    if (ok) {
        _saved = _current;
        _savedActivity = _activity;
    } else {
        log("save: saving %zu changed values failed; they stay pending", changes.size());
    }
    closeIfAsked(close);
    return ok;
}

// Runs the body and saves the record as one unit: either everything commits, or store and record
// both return to their state before the call. The body's own saves join the transaction.
bool UserData::runInOneTransaction(const std::function<bool()>& body) {
    // During a hold the body becomes part of it. A failure here puts nothing back at once, but
    // marks the hold so that commitHeldSaves rolls back the store writes.
    if (_held) {
        const bool ok = body() && saveAll(false);
        _transactionFailed = _transactionFailed || !ok;
        return ok;
    }
    // A call nested in another runInOneTransaction answers false without running its body.
    if (!mayWrite(nullptr) || _inTransaction) {
        return false;
    }
    // Copied before the body runs, because a rollback undoes only the store; without these the
    // record would keep changes that the store has dropped.
    const SaveRecord current = _current;
    const SaveRecord saved = _saved;
    const std::map<std::string, int32_t> activity = _activity;
    const std::map<std::string, int32_t> savedActivity = _savedActivity;
    if (!openStore() || !_store.begin(true)) {
        log("save: cannot start a transaction on '%s'", _databasePath.c_str());
        closeStorage();
        return false;
    }
    _inTransaction = true;
    _transactionFailed = false;
    bool ok = body();
    // Three things must hold: the final save, the body's own answer, and no write lost on the way
    // that the body did not report.
    ok = saveAll(false) && ok && !_transactionFailed;
    // Cleared before the end, since closeStorage below would otherwise leave the store open.
    _inTransaction = false;
    ok = ok && _store.commit();
    if (!ok) {
        _store.rollback();
        _current = current;
        _saved = saved;
        _activity = activity;
        _savedActivity = savedActivity;
        log("save: a transaction on '%s' failed; none of its changes were kept", _databasePath.c_str());
    }
    closeStorage();
    return ok;
}

// Gathers all saves from now on into one transaction, which the first write begins. Holds are not
// counted: a second call answers true and joins the first, and a single commitHeldSaves or
// dropHeldSaves ends both.
bool UserData::holdSaves() {
    if (_held) {
        return true;
    }
    if (!mayWrite(nullptr) || _inTransaction) {
        return false;
    }
    _held = true;
    _transactionFailed = false;
    // Each save inside the hold moves _saved on before anything is committed; these copies are the
    // way back if the commit fails.
    _heldSaved = _saved;
    _heldSavedActivity = _savedActivity;
    return true;
}

bool UserData::commitHeldSaves() {
    if (!_held) {
        return true;
    }
    // Must run while _held is still set: this save may be the first write of the hold, and
    // openStoreForWrite begins the transaction only during one.
    bool ok = saveAll(false) && !_transactionFailed;
    _held = false;
    if (_inTransaction) {
        _inTransaction = false;
        ok = ok && _store.commit();
        if (!ok) {
            _store.rollback();
        }
    }
    if (!ok) {
        // Makes the lost writes count as differences again. If gold went from "100" to "150",
        // _saved already says "150"; back at "100", the next saveAll writes "150" once more.
        // Values written by setIntItem are not in the record and go with the rollback.
        _saved = _heldSaved;
        _savedActivity = _heldSavedActivity;
        log("save: the held saves on '%s' did not commit; the record's changes stay pending",
            _databasePath.c_str());
    }
    closeStorage();
    return ok;
}

// Ends a hold without committing. Unlike a failed runInOneTransaction it leaves _current and
// _activity as they are, so their changes stay pending for a later saveAll.
void UserData::dropHeldSaves() {
    if (!_held) {
        return;
    }
    _held = false;
    if (_inTransaction) {
        _inTransaction = false;
        _store.rollback();
    }
    _saved = _heldSaved;
    _savedActivity = _heldSavedActivity;
    closeStorage();
}

// The default also answers for a store that cannot be read and for an empty text, so the caller
// cannot tell these from a missing key. The store stays open for the next access; closing it is up
// to the caller.
int32_t UserData::getIntItem(const std::string& key, int32_t defaultValue) {
    std::string text;
    if (!openStore() || _store.readItem(key, text) != QxReadResult::Found || text.empty()) {
        return defaultValue;
    }
    return parseSaveInt(text);
}

bool UserData::setIntItem(const std::string& key, int32_t value) {
    // The order matters: a refused write neither opens the store nor begins a held transaction.
    return noteWrite(mayWrite(&key) && openStoreForWrite() && _store.setItem(key, std::to_string(value)));
}

std::string UserData::getStringItem(const std::string& key) {
    std::string text;
    if (!openStore() || _store.readItem(key, text) != QxReadResult::Found) {
        return std::string();
    }
    return text;
}

// Only the exact texts "true" and "false" count; anything else, such as "1" or a missing key,
// gives the default.
bool UserData::getBoolItem(const std::string& key, bool defaultValue) {
    const std::string text = getStringItem(key);
    if (text == "true") {
        return true;
    }
    return text == "false" ? false : defaultValue;
}

bool UserData::setBoolItem(const std::string& key, bool value) {
    return noteWrite(mayWrite(&key) && openStoreForWrite() && _store.setItem(key, value ? "true" : "false"));
}

int32_t UserData::getFirstEnterGame(bool close) {
    // A save without the key reads as 1.
    const int32_t value = getIntItem("firstentergame", 1);
    closeIfAsked(close);
    return value;
}

bool UserData::setFirstEnterGame(int32_t value, bool close) {
    const bool ok = setIntItem("firstentergame", value);
    closeIfAsked(close);
    return ok;
}

int32_t UserData::getGold() const {
    return parseSaveInt(_current.gold);
}

int32_t UserData::getCrystal() const {
    return parseSaveInt(_current.crystal);
}

// Changes the record only; the caller saves. The top bar is refreshed before the gain listeners
// run.
void UserData::addGold(int32_t amount) {
    _current.gold = addToAmount(_current.gold, amount);
    if (_menu.refreshTopBar) {
        _menu.refreshTopBar();
    }
    // Spending is not announced. Listeners get the amount passed in, not the difference between
    // the old and new totals.
    if (amount > 0) {
        _goldGainListeners.call(amount);
    }
}

void UserData::addCrystal(int32_t amount) {
    _current.crystal = addToAmount(_current.crystal, amount);
    if (_menu.refreshTopBar) {
        _menu.refreshTopBar();
    }
}

void UserData::addTili(int32_t amount) {
    const int32_t old = _current.tiliNum;
    // The cap stops only a gain that crosses it: 3 below the cap, a gain of 10 ends at the cap and
    // shows the mark, while a gain of 3 reaches it without the mark. An amount already above the
    // cap still grows, and a negative amount is not capped.
    const bool capped = amount > 0 && old <= kTiliCap && addSaturating(old, amount) > kTiliCap;
    _current.tiliNum = capped ? kTiliCap : addSaturating(old, amount);
    if (_menu.setTiliFullMarkVisible) {
        _menu.setTiliFullMarkVisible(capped);
    }
    if (_menu.refreshTopBar) {
        _menu.refreshTopBar();
    }
}

// Adds to an amount in the record for the three special keys, and to the stored item for any
// other. Either way saveAll follows, so other pending changes of the record are written too.
bool UserData::addItem(const std::string& key, int32_t count, bool close) {
    openStore();
    bool ok = true;
    if (key == kGoldKey) {
        addGold(count);
    } else if (key == kCrystalKey) {
        addCrystal(count);
    } else if (key == kTiliKey) {
        addTili(count);
    } else {
        ok = setIntItem(key, addSaturating(getIntItem(key, 0), count));
    }
    // saveAll stands first so that the record is saved even when the item's own write failed; the
    // answer is still false then.
    ok = saveAll(false) && ok;
    closeIfAsked(close);
    return ok;
}

// Gold and crystal come from the record and include changes not yet saved; other items are read
// from the store.
int32_t UserData::getItemCount(const std::string& key, bool close) {
    int32_t count = 0;
    if (key == kGoldKey) {
        count = getGold();
    } else if (key == kCrystalKey) {
        count = getCrystal();
    } else {
        count = getIntItem(key, 0);
    }
    closeIfAsked(close);
    return count;
}

int32_t UserData::isSkillEquip(int character, int skillId, bool close) {
    // Character 2 with skill 7 has the key "isskillequip_2_7"; a missing key reads as 0, not
    // equipped.
    const int32_t value = getIntItem(tessel::joinText("isskillequip_", character, "_", skillId), 0);
    closeIfAsked(close);
    return value;
}

bool UserData::setSkillEquip(int character, int skillId, bool on, bool close) {
    const bool ok = setIntItem(tessel::joinText("isskillequip_", character, "_", skillId), on ? 1 : 0);
    closeIfAsked(close);
    return ok;
}

int32_t UserData::getWeaponConfig(int weaponId) const {
    // Ids start at 500, the array at 0: weapon 503 is at index 3.
    const int index = weaponId - 500;
    TS_FAIL_IF(index < 0 || index >= save_counts::kWeapons, 0, "save: weapon id %d is not 500..549",
               weaponId);
    return _current.weaponConfig[index];
}

void UserData::setWeaponConfig(int weaponId, int32_t value) {
    const int index = weaponId - 500;
    // The empty argument is the return value, as the function returns void.
    TS_FAIL_IF(index < 0 || index >= save_counts::kWeapons, , "save: weapon id %d is not 500..549", weaponId);
    _current.weaponConfig[index] = value;
}

bool UserData::validCharacter(int character, const char* what) {
    if (character < 0 || character >= save_counts::kCharacters) {
        log("save: %s of character %d, not 0..4", what, character);
        return false;
    }
    return true;
}

int32_t UserData::getPlayerExp(int character) const {
    return validCharacter(character, "experience") ? _current.playerExp[character] : 0;
}

int32_t UserData::getPlayerLv(int character) const {
    return validCharacter(character, "level") ? _current.playerLv[character] : 0;
}

void UserData::setPlayerLv(int character, int32_t level) {
    if (validCharacter(character, "level")) {
        _current.playerLv[character] = level;
    }
}

// Adds experience and turns it into levels, answering whether at least one was gained. The stored
// experience counts from the start of the current level: with 80 held, 200 added and needs of 100
// and then 150, 280 becomes 180 and then 30, two levels higher, provided the top level allows it.
bool UserData::addPlayerExp(int character, int32_t amount) {
    if (!validCharacter(character, "experience")) {
        return false;
    }
    TS_FAIL_IF(!_levelExpNeed, false, "save: experience for character %d before the level table is known",
               character);
    int32_t level = _current.playerLv[character];
    // Summed in 64 bits, since two 32-bit values can exceed the range; the result is clamped when
    // it is stored.
    int64_t experience = int64_t(_current.playerExp[character]) + amount;
    int32_t need = _levelExpNeed(character, level);
    bool gained = false;
    // Bounded by the top level whatever the table says, even with a need of 0.
    while (experience >= need && level < kMaxLevel) {
        experience -= need;
        ++level;
        need = _levelExpNeed(character, level);
        gained = true;
        // Stored inside the loop so that the team refresh below already sees the new level; the
        // experience is stored only after the loop.
        _current.playerLv[character] = level;
        if (_menu.refreshTeamAttributes) {
            _menu.refreshTeamAttributes();
        }
    }
    // At the top level nothing more is subtracted, so experience piles up there to the 32-bit
    // limit.
    _current.playerExp[character] =
        static_cast<int32_t>(std::clamp<int64_t>(experience, INT32_MIN, INT32_MAX));
    if (_menu.refreshCharacter) {
        _menu.refreshCharacter(character);
    }
    return gained;
}

void UserData::setMaxPos(int32_t position) {
    if (position > _current.maxPos) {
        _current.maxPos = position;
    }
}

void UserData::setNeedGuide(bool need) {
    // Stored the other way round: 0 means the guide is still needed.
    _current.guide = need ? 0 : 1;
}

// Puts the box into the first free slot, -1 marking a free one. With no free slot it answers false
// and changes nothing.
bool UserData::addBoxLayerType(int32_t type, int32_t level) {
    for (int slot = 0; slot < save_counts::kBoxSlots; ++slot) {
        if (_current.boxLayerType[slot] == -1) {
            _current.boxLayerType[slot] = type;
            _current.boxLayerTypeLv[slot] = level;
            return true;
        }
    }
    return false;
}

void UserData::nextWeekRepeatRewardIdx() {
    int32_t& index = _current.weekRepeatRewardIdx;
    // Runs through 0 to 6 and starts over: 5 gives 6, 6 gives 0.
    index = index < 6 ? index + 1 : 0;
}

// Knows only the names and indexes that resetToDefaults entered; any other pair is logged and
// reads as 0.
int32_t UserData::getActivityRewardGet(const std::string& activity, int index) const {
    const auto entry = _activity.find(saveActivityKey(activity, index));
    TS_FAIL_IF(entry == _activity.end(), 0, "save: no activity reward '%s' %d", activity.c_str(), index);
    return entry->second;
}

void UserData::setActivityRewardGet(const std::string& activity, int index, int32_t value) {
    const auto entry = _activity.find(saveActivityKey(activity, index));
    // An unknown pair is refused, not added: saveAll skips entries that the saved copy lacks, so a
    // new one would not be written.
    TS_FAIL_IF(entry == _activity.end(), , "save: no activity reward '%s' %d", activity.c_str(), index);
    entry->second = value;
}
