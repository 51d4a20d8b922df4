// Tests of the owned-goods managers (skills, weapons, bag, roster): small skill and weapon tables
// loaded into the tables, a fresh save for each test, a page node that listens to every manager, and a
// run of a check in a new process that starts from the save file alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "data/GameDataFixture.h"
#include "data/OwnedListeners.h"

class ManagerTest : public GameDataTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Drops the managers and the save data (the store closed); the next use loads the save file.
    static void dropManagers();
    /// Drops everything and deletes the save file: the next use starts a new game.
    void startNewSave();
    /// Clears the autorelease pool, as the end of a frame does: a page only the pool held is destroyed.
    static void endFrame();
    /// Grants the owned count of a goods key in the save file.
    static void grant(const std::string& goodsKey);

    /// Runs the body in a child process whose managers and save data start from the save file alone
    /// (the tables stay), and answers the text the body returned, or a failure text.
    std::string inFreshProcess(const std::function<std::string()>& body);
};

/// A page that registers a listener with every manager and writes what it hears, prefixed by its
/// name, into a shared list. Its handles end with it, as a real page's members do.
class ListeningPage : public tessel::Node {
public:
    static ListeningPage* create(const std::string& name, std::vector<std::string>* heard);
    void listen();

    ListenerHandle skills, weapons, bagChange, bagMove, roster;

private:
    void hear(const std::string& what);
    std::vector<std::string>* _heard = nullptr;
};
