// The audio component: configuration from JSON and binary-tree descriptions, music stopped only by the
// component that started it, and "SimpleAudio" nodes of a layout file, which carry a component that
// neither preloads nor plays.
#include "editor-support/mosaic/ComAudio.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sndfile.h>

#include "2d/Node.h"
#include "AudioTestFixture.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/ComAudioReader.h"
#include "editor-support/mosaic/ComponentSerialData.h"
#include "editor-support/mosaic/NodeReader.h"
#include "support/BinaryOptionsTree.h"
#include "support/LytFileBuilder.h"

namespace tessel::test {
namespace {

using mosaic::ComAudio;
using mosaic::ComponentSerialData;
using Resonar::SimpleAudioEngine;

// Each test works with two generated tone files and the shared audio engine. Descriptions are
// passed to a component through a serial data record, or reach it through a layout file.
class ComAudioTest : public AudioTest {
protected:
    void SetUp() override {
        // What lives for the whole run is made before the live objects are counted.
        Director::getInstance();
        mosaic::ComAudioReader::getInstance();
        mosaic::NodeReader::getInstance();
        LytLoader::getInstance();
        // The base set-up must come after the singletons above and before the tones, which are
        // written with its helper.
        AudioTest::SetUp();
        music = writeTone("music.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate / 10});
        effect = writeTone("hit.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate / 10});
    }
    void TearDown() override {
        // The engine is shared by the whole process, so it is shut down after each test to keep
        // music from carrying over into the next.
        SimpleAudioEngine::end();
        AudioTest::TearDown();
    }
    // The record points at a document local to this function, so the component may use it only
    // during the call.
    bool serializeJson(ComAudio* audio, const std::string& text) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        ComponentSerialData record;
        record.json = &document;
        return audio->serialize(&record);
    }
    std::string music, effect;
};

// A description succeeds only with a known class name, a resourceType of 0 and a path that is not
// empty. The name falls back to the class name when "name" is absent, and a class name of the
// wrong type leaves "TSComAudio".
TEST_F(ComAudioTest, JsonDescriptionsConfigureOnlyAFileOfTypeZeroOfAKnownClass) {
    struct Case {
        std::string json;
        bool result;
        bool musicPlaying;
        const char* name;
    };
    // The tone paths are pasted into the JSON unescaped, so they must not contain quotes or
    // backslashes.
    const Case cases[] = {
        {R"({"classname": "TSBackgroundAudio", "loop": 1, "fileData": {"path": ")" + music +
             R"(", "resourceType": 0}})",
         true, true, "TSBackgroundAudio"},
        {R"({"classname": "TSBackgroundAudio", "name": "bgm", "fileData": {"path": "", "resourceType": 0}})",
         false, false, "bgm"},
        {R"({"classname": "TSComAudio", "fileData": {"path": ")" + effect + R"(", "resourceType": 0}})", true,
         false, "TSComAudio"},
        {R"({"classname": "TSOther", "fileData": {"path": ")" + effect + R"(", "resourceType": 0}})", false,
         false, "TSOther"},
        {R"({"classname": "TSComAudio", "fileData": {"path": ")" + effect + R"(", "resourceType": 1}})",
         false, false, "TSComAudio"},
        {R"({"classname": 7, "fileData": null})", false, false, "TSComAudio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ComAudio* audio = ComAudio::create();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(serializeJson(audio, c.json), c.result);
        // Only the background class starts playing during serialize(). The effect row also
        // succeeds but leaves the music silent.
        EXPECT_EQ(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying(), c.musicPlaying);
        // The name is set even when the description is refused: the "TSOther" row returns false
        // and still carries that name.
        EXPECT_EQ(audio->getName(), c.name);
        // The engine outlives the row, so without this stop the music of the first row would still
        // be playing when the second expects silence.
        SimpleAudioEngine::getInstance()->stopBackgroundMusic();
    }
    ComAudio* audio = ComAudio::create();
    EXPECT_FALSE(audio->serialize(nullptr));
    // A record with neither a JSON value nor a binary node is refused just as a null record is.
    ComponentSerialData empty;
    EXPECT_FALSE(audio->serialize(&empty));
}

// The first three rows differ only in fileData. A path with all three values succeeds, an empty
// path fails, and a node holding the path alone fails without storing it. The last row has no
// fileData and configures nothing.
TEST_F(ComAudioTest, BinaryDescriptionsReportWhetherTheyConfiguredAnything) {
    using T = BinaryOptionsTree;
    struct Case {
        std::vector<T::Member> members;
        bool result;
        std::string filePath;
    };
    const Case cases[] = {
        {{T::text("a", ""), T::text("classname", "TSComAudio"), T::text("name", "hit"), T::text("b", ""),
          T::node("fileData", {effect, "", "0"}), T::text("loop", "1")},
         true,
         effect},
        {{T::text("a", ""), T::text("classname", "TSComAudio"), T::text("name", "hit"), T::text("b", ""),
          T::node("fileData", {"", "", "0"}), T::text("loop", "1")},
         false,
         ""},
        {{T::text("a", ""), T::text("classname", "TSComAudio"), T::text("name", "hit"), T::text("b", ""),
          T::node("fileData", {effect})},
         false,
         ""},
        {{T::text("a", ""), T::text("classname", "TSComAudio")}, false, ""},
    };
    for (const Case& c : cases) {
        // The record only refers to the tree's root and reader, so the tree must stay alive until
        // serialize() returns.
        BinaryOptionsTree tree(c.members);
        ComAudio* audio = ComAudio::create();
        ComponentSerialData record;
        record.binaryNode = tree.root();
        record.binaryReader = tree.reader();
        EXPECT_EQ(audio->serialize(&record), c.result);
        EXPECT_EQ(audio->getFilePath(), c.filePath);
        EXPECT_FALSE(audio->isLoopEnabled()) << "an effect never loops";
    }
}

// Two components share one owner. The one that started nothing is removed first, while the music
// is still playing; in the other order its removal would prove nothing.
TEST_F(ComAudioTest, OnlyTheComponentThatStartedTheMusicStopsItWhenRemoved) {
    const std::string description =
        R"({"classname": "TSBackgroundAudio", "loop": 1, "fileData": {"path": ")" + music +
        R"(", "resourceType": 0}})";
    Node* owner = Node::create();
    ComAudio* starter = ComAudio::create();
    // The music starts here, before the component is attached to any node.
    ASSERT_TRUE(serializeJson(starter, description));
    ComAudio* other = ComAudio::create();
    // Components are removed by name. This one needs a name of its own, while the starter has
    // taken its class name because the description gives no other.
    other->setName("other");
    owner->addComponent(starter);
    owner->addComponent(other);
    ASSERT_TRUE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());

    owner->removeComponentByName("other");
    EXPECT_TRUE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying())
        << "a component that started no music leaves it playing";
    owner->removeComponentByName("TSBackgroundAudio");
    EXPECT_FALSE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    owner->cleanup(); // a node with components is scheduled until its cleanup
}

TEST_F(ComAudioTest, ASimpleAudioNodeCarriesAComponentThatDoesNotPlay) {
    LytFileBuilder file;
    flatbuffers::FlatBufferBuilder& b = file.builder();
    // The node is called "sound" and its component "theme", so a lookup that mixes up the two
    // names fails.
    NodeOptionsSpec spec;
    spec.name = "sound";
    spec.tag = 4;
    const auto common = file.nodeOptions(spec);
    // Named relative to the resource folder the tone was written into, as a layout names its files.
    const auto data = mosaic::lyt::CreateResourceReferenceDirect(b, "music.wav", "", 0);
    const auto options =
        mosaic::lyt::CreateAudioComponentOptionsDirect(b, common, "theme", true, true, 0, data);
    // The typed options offset is passed on untyped; the class name "SimpleAudio" tells the loader
    // how to read it.
    const auto root = file.node("SimpleAudio", flatbuffers::Offset<void>(options.o));
    const Data bytes = file.finish(root);
    Node* node = LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "sound");
    EXPECT_EQ(node->getTag(), 4);
    auto* audio = dynamic_cast<ComAudio*>(node->getComponent("theme"));
    ASSERT_NE(audio, nullptr);
    // The path stays as the layout wrote it and is not turned into a full path.
    EXPECT_EQ(audio->getFilePath(), "music.wav");
    EXPECT_TRUE(audio->isLoopEnabled());
    // The file exists and looping is on, yet loading the layout starts nothing, unlike serialize()
    // with a background description.
    EXPECT_FALSE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    // Needed for the same reason as in the test above: a node carrying a component stays scheduled
    // until it is cleaned up.
    node->cleanup();
}

} // namespace
} // namespace tessel::test
