// The fixture of the layout-reader tests: the leaf widgets' scene on the headless surface, options tables
// written by a reader's XML writer or built field by field, and the older inputs (JSON text, binary
// options trees) handed to the same reader.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "LeafWidgetTest.h"
#include "base/ObjectFactory.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/ComAudioReader.h"
#include "editor-support/mosaic/FlatBuffersSerializer.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"
#include "editor-support/mosaic/ProjectNodeReader.h"
#include "platform/FileUtils.h"
#include "support/LytFileBuilder.h"

namespace tessel::test {

class ReaderTest : public LeafWidgetTest {
protected:
    void SetUp() override {
        // The readers live for the whole run: made before the fixture counts the live objects.
        LytLoader::getInstance();
        for (const char* name :
             {"NodeReader", "SingleNodeReader", "WidgetReader", "SpriteReader", "ParticleReader",
              "GameMapReader", "ButtonReader", "CheckBoxReader", "ImageViewReader", "TextBMFontReader",
              "TextReader", "TextFieldReader", "TextAtlasReader", "LoadingBarReader", "SliderReader",
              "LayoutReader", "ScrollViewReader", "ListViewReader", "PageViewReader"}) {
            ObjectFactory::getInstance()->createObject(name);
        }
        mosaic::ComAudioReader::getInstance();
        mosaic::GUIReader::getInstance();
        mosaic::ProjectNodeReader::getInstance();
        LeafWidgetTest::SetUp();
        mosaic::FlatBuffersSerializer::getInstance()->textureSheets.clear();
        // Layouts name their files relative to the resource roots: the test's folder is one of them.
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder.path().string());
    }
    void TearDown() override {
        mosaic::FlatBuffersSerializer::getInstance()->textureSheets.clear();
        mosaic::GUIReader::getInstance()->setFilePath("");
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        LeafWidgetTest::TearDown();
    }

    /// The name a layout gives a file of the test's folder (a path folder.file made): relative to it.
    std::string layoutName(const std::string& path) const {
        const std::string prefix = folder.path().string() + "/";
        return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    }

    /// The options table the reader's writer makes of one XML element; kept until the test ends.
    const flatbuffers::Table* fromXml(mosaic::NodeReaderProtocol* reader, const std::string& xml) {
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        flatbuffers::FlatBufferBuilder& builder = _files.emplace_back().builder();
        builder.Finish(reader->createOptionsWithFlatBuffers(document.RootElement(), &builder));
        return flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer());
    }

    /// A table built by build(builder, widgetOptions) around the common options that `spec` describes.
    template <class Build> const flatbuffers::Table* table(const NodeOptionsSpec& spec, Build build) {
        LytFileBuilder& file = _files.emplace_back();
        const auto nodeOptions = file.nodeOptions(spec);
        file.builder().Finish(build(file.builder(), nodeOptions));
        return flatbuffers::GetRoot<flatbuffers::Table>(file.builder().GetBufferPointer());
    }

    /// A JSON object of the text; kept until the test ends.
    const rapidjson::Value& json(const std::string& text) {
        rapidjson::Document& document = _documents.emplace_back();
        document.Parse(text.c_str());
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }

    /// The node the reader builds of the table, or null.
    static Node* build(mosaic::NodeReaderProtocol* reader, const flatbuffers::Table* options) {
        return reader->createNodeWithFlatBuffers(options);
    }

    std::deque<LytFileBuilder> _files;
    std::deque<rapidjson::Document> _documents;
    std::vector<std::string> _searchPaths;
};

} // namespace tessel::test
